// The first level's swipe lesson: a hand pointer rides on one listed vehicle at a time and moves
// on to the next when that vehicle leaves the board. CSHighlighterController makes an object
// flash red on request.
#pragma once
#include <vector>

#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Tween.h"

namespace cs {

class Tutorial : public Component {
public:
    static inline Ref<Tutorial> instance;

    Template handPointerPrefab;
    std::vector<Ref<GameObject>> cars;
    std::vector<Ref<GameObject>> pointers;

    void Awake() override;

    void AddCar(GameObject* GO);
    void ActivePointer();
    void CarExit(GameObject* exitedCar);
};

// Flashes every mesh of its object red (alpha 0 to opaque and back, three times a second).
class CSHighlighterController : public Component {
public:
    void FlashingON();
    void FlashingOFF();
    bool flashing() const { return h_ && h_->isActive(); }

private:
    TweenPtr h_;
};

// The hand-pointer template: a pointing hand hovering over its parent, bobbing gently.
Template makeHandPointerTemplate();

}  // namespace cs
