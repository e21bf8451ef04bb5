// The first hexa level's lesson: one hand pointer per step over the node to tap, and only that
// node's collider open among the ones it lists. The move logic advances `taps` after each move.
#pragma once
#include <vector>

#include "engine/Object.h"
#include "engine/Physics.h"

namespace cs {

class HPTutorial : public Component {
  public:
    static inline Ref<HPTutorial> instance;

    std::vector<Ref<GameObject>> handPointers;
    // The tap collider of each step's node, in step order; entries past the last step are
    // colliders the lesson keeps closed throughout.
    std::vector<Ref<BoxCollider>> boxColliders;
    int taps = 0;

    void Awake() override;
    void Start() override;

    void EnableSetting(int index);
    void TutorialMethod();
    void DisableAllPointers();
    void DisableAllColliders();
    bool finished() const { return taps >= static_cast<int>(handPointers.size()); }
};

}  // namespace cs
