// The hint: for a price in coins, the next optimal swipe from the board as it stands, shown as the
// tutorial hand on that vehicle with an arrow for its direction. Also the reading of a live board
// back into grid terms that the autoplayer shares.
#pragma once
#include <vector>

#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/UI.h"
#include "parkingjam/board/Board.h"

namespace cs {

// The board as the scene has it now: committed, driving-off, hammered and removed vehicles have
// left; the rest snap to the cells their centres lie on. With dropInFlight, a vehicle still
// sliding is left out too. `objs` lists the vehicles in the record's order.
pj::Board boardFromScene(const pj::Board& initial, const std::vector<Ref<GameObject>>& objs,
                         bool dropInFlight);

struct HintAnswer {
    bool found = false;
    pj::Move move;
};

HintAnswer nextSwipe(const pj::Board& initial, const std::vector<Ref<GameObject>>& objs, pj::Goal goal);

// On the board controller's object; the "?" button calls ShowHint.
class HintController : public Component {
  public:
    int price = 100;  // coins; the setting "hintPrice"
    Ref<GameObject> hintButton;
    Ref<Text> priceLabel;  // on the button: what a hint costs
    Ref<Text> toast;
    Ref<GameObject> pointer;  // the hand and arrow on the hinted vehicle
    Ref<GameObject> hintedVehicle;
    HintAnswer lastAnswer;

    // The builder hands over the board of a regular level; challenge boards get no hint.
    void Prepare(const pj::Board& board, pj::Goal goal, GameObject* vehiclesContainer, bool offered);
    void ShowHint();
    void Update() override;

  private:
    void clearPointer();
    pj::Board initial_;
    pj::Goal goal_ = pj::Goal::AllOut;
    std::vector<Ref<GameObject>> vehicles_;
    bool ready_ = false;
    glm::vec3 hintedAt_{0.0f};
};

}  // namespace cs
