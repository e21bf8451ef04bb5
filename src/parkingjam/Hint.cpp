/*
 * Sells the player one suggested swipe and points it out on the board. The scene is read back into
 * a logical board, the solver plans from there, and the first move of its plan becomes the hint.
 * Prepare must run first, since it pairs scene vehicles with board vehicles by index, and the rest
 * of the code relies on that pairing. Update then removes the pointer once the hinted vehicle
 * moves.
 */
#include "parkingjam/Hint.h"

#include <cmath>
#include <string>

#include "core/GSF_SaveLoad.h"
#include "core/SaveData.h"
#include "core/Settings.h"
#include "engine/Physics.h"
#include "engine/Render.h"
#include "frontend/Payouts.h"
#include "parkingjam/MovementScript.h"
#include "parkingjam/SwipeManager.h"
#include "parkingjam/Tutorial.h"
#include "parkingjam/board/Solver.h"

namespace cs {

namespace {
// Rounds to nearest because a settled vehicle may sit at 2.9998, which a plain cast would turn
// into 2.
int roundCell(float v) {
    return static_cast<int>(std::lround(v));
}
}  // namespace

// Slot i of the board must describe object i. Vehicles that have left are flagged, not erased, so
// the solver's vehicle index still fits the object list. With dropInFlight, moving vehicles count
// as gone.
pj::Board boardFromScene(const pj::Board& initial, const std::vector<Ref<GameObject>>& objs,
                         bool dropInFlight) {
    pj::Board b = initial;
    for (size_t i = 0; i < b.vehicles.size() && i < objs.size(); ++i) {
        pj::BoardVehicle& bv = b.vehicles[i];
        GameObject* go = objs[i].get();
        MovementScript* m = go && !go->destroyPending() ? go->GetComponent<MovementScript>() : nullptr;
        // A hammered vehicle shrinks in place with its collider off: it has left.
        const BoxCollider* box = m ? go->GetComponent<BoxCollider>() : nullptr;
        if (!m || m->isWaiting || m->boundaryFlag || !go->CompareTag("Draggable") ||
            (box && !box->enabled()) || (dropInFlight && m->startMoving)) {
            bv.onBoard = false;
            continue;
        }
        const glm::vec3 p = go->transform()->localPosition();
        // Cells are 2 units wide, the board is centred on the origin, and a vehicle's position is
        // its middle while the board stores its lowest cell. With 6 columns, a horizontal
        // three-cell vehicle at x = -1 gives cx = 2, along = 1 and column 1.
        const float along = static_cast<float>(bv.cells - 1) * 0.5f;
        const float cx = p.x / 2.0f + static_cast<float>(b.cols) / 2.0f - 0.5f;
        const float rz = p.z / 2.0f + static_cast<float>(b.rows) / 2.0f - 0.5f;
        bv.col = roundCell(bv.horizontal() ? cx - along : cx);
        bv.row = roundCell(bv.horizontal() ? rz : rz - along);
    }
    return b;
}

// Found stays false when the goal is already met, the solver fails or the plan is empty.
HintAnswer nextSwipe(const pj::Board& initial, const std::vector<Ref<GameObject>>& objs, pj::Goal goal) {
    HintAnswer a;
    const pj::Board now = boardFromScene(initial, objs, true);
    if (pj::goalReached(now, goal)) return a;
    const pj::SolveResult r = pj::solve(now, goal);
    if (!r.solved || r.plan.empty()) return a;
    a.found = true;
    a.move = r.plan.front();
    return a;
}

void HintController::Prepare(const pj::Board& board, pj::Goal goal, GameObject* vehiclesContainer,
                             bool offered) {
    price = Settings::getInt("hintPrice", price);
    initial_ = board;
    goal_ = goal;
    vehicles_.clear();
    if (vehiclesContainer)
        for (Transform* ch : vehiclesContainer->transform()->children())
            vehicles_.emplace_back(ch->gameObject());
    // A count mismatch would break the index pairing, so it hides the button just as a level
    // without hints does.
    ready_ = offered && vehicles_.size() == board.vehicles.size();
    if (priceLabel) priceLabel->text = std::to_string(price);
    if (hintButton) hintButton->SetActive(ready_);
}

void HintController::ShowHint() {
    SwipeManager* sm = SwipeManager::instance.get();
    const std::shared_ptr<SaveData> save = SaveData::Instance;
    if (!ready_ || !save || !sm) return;
    if (save->Coins < price) {
        if (toast) sm->ShowToast(toast.get(), "Not enough coins for a hint", Color::white(), 2.0f);
        return;
    }
    const HintAnswer a = nextSwipe(initial_, vehicles_, goal_);
    lastAnswer = a;
    if (!a.found) {
        if (toast) sm->ShowToast(toast.get(), "No hint right now", Color::white(), 2.0f);
        return;
    }
    // Charged after the solver has answered, so a failed search costs nothing, and saved at once.
    save->Coins -= price;
    Payouts::announce(Currency::Coins);
    GSF_SaveLoad::SaveProgress();
    clearPointer();
    GameObject* v = vehicles_[static_cast<std::size_t>(a.move.vehicle)].get();
    if (!v) return;
    hintedVehicle = v;
    hintedAt_ = v->transform()->position();
    // The hand over the vehicle, and an arrow over its roof along the way to swipe it.
    GameObject* p = Instantiate(makeHandPointerTemplate(), v->transform());
    p->name = "HintPointer";
    GameObject* arrow = GameObject::Create("Arrow", p->transform());
    arrow->transform()->setLocalPosition({0.0f, 2.2f, 0.0f});
    // The arrow is modelled along the vehicle's forward axis; a backward move turns it by 180
    // degrees.
    arrow->transform()->setLocalEulerAngles({0.0f, a.move.forward ? 0.0f : 180.0f, 0.0f});
    const Color c = Color::rgb255(255, 214, 40);
    auto add = [&](const std::string& name, std::shared_ptr<Mesh> mesh, glm::vec3 at, glm::vec3 euler) {
        GameObject* g = GameObject::Create(name, arrow->transform());
        g->transform()->setLocalPosition(at);
        g->transform()->setLocalEulerAngles(euler);
        auto* mr = g->AddComponent<MeshRenderer>();
        mr->mesh = std::move(mesh);
        mr->material.color = c;
        mr->material.emissive = c.withAlpha(0.5f);
        mr->castShadows = false;
    };
    add("Shaft", Mesh::box({0.45f, 0.2f, 1.8f}), {0.0f, 0.0f, 0.2f}, glm::vec3(0.0f));
    // The cone is tipped 90 degrees to point along the shaft, whose end is at 0.2 + 0.9 = 1.1.
    add("Head", Mesh::cone(0.6f, 0.9f, 12), {0.0f, 0.0f, 1.5f}, {90.0f, 0.0f, 0.0f});
    pointer = p;
}

// Also runs before a new hint is drawn, so two pointers never show together.
void HintController::clearPointer() {
    if (pointer) pointer->Destroy();
    pointer.reset();
    hintedVehicle.reset();
}

void HintController::Update() {
    if (!pointer) return;
    // Gone with the swipe: once the hinted vehicle moves (or leaves), the hint has done its job.
    GameObject* v = hintedVehicle.get();
    // The 0.3 tolerance is well under a 2-unit cell: a slight nudge keeps the hint, a real move
    // clears it.
    if (!v || glm::distance(v->transform()->position(), hintedAt_) > 0.3f) clearPointer();
}

}  // namespace cs
