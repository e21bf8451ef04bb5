/*
 * Turns a press on the lot into a selected car, a car sent to a slot, or a purchase. A tap on a
 * stand whose car is ready stores that stand in CurrentPoint; a later tap on a free slot pairs the
 * two, and ParkedLotHandler either sends the car or flashes the slot red. Sending fills the slot
 * and frees the stand at once, before the car has driven, so neither can be picked again
 * meanwhile. A refusal keeps the selection, so the player can try another slot straight away.
 */
#include "lot/LotInput.h"

#include "core/SaveData.h"
#include "engine/Animator.h"
#include "engine/Input.h"
#include "engine/Physics.h"
#include "engine/Render.h"
#include "lot/CarHandler.h"
#include "lot/GameController.h"
#include "lot/LotNavigation.h"
#include "lot/LotPoints.h"

namespace cs {

// ---- InputTouchManager ----

void InputTouchManager::Awake() {
    // The first instance to wake keeps the place; a later one does not replace it.
    if (!instance) instance = this;
}

void InputTouchManager::Update() {
    if (!Input::GetMouseButtonDown(0)) return;
    // A press that began on a button belongs to the UI.
    if (Input::touchCount() > 0 && Input::GetTouch(0).overUI) return;
    tapAt(Input::mousePosition());
}

void InputTouchManager::tapAt(glm::vec2 px) {
    Camera* cam = Camera::main();
    if (!cam) return;
    const Ray ray = cam->ScreenPointToRay(px);
    RaycastHit hit;
    // Only the object the ray reports counts, and its tag picks the branch below. A miss, or a hit
    // with none of the three tags, leaves the selection as it was.
    if (!Physics::Raycast(ray.origin, ray.direction, &hit)) return;
    GameObject* go = hit.collider->gameObject();
    GameController* gc = gameControllerRf.get();
    SaveData* save = SaveData::Instance.get();

    if (go->CompareTag("ParkingPoint")) {
        auto* slot = go->GetComponent<DestinationHandler>();
        StartPoint* stand = CurrentPoint.get();
        if (slot && stand && slot->Parkingsituation == CurrentParkState::IsFree &&
            stand->CurrentStandSituation == CurrentParkState::IsFilled) {
            if (ParkedLotHandler* h = ParkedLotRef.get()) h->PlaceingADesiredCar(stand, slot);
        }
        if (gc && save && save->LotManagementTutorial == 2) {
            gc->moveShowHandToPos();
            gc->disabelHandObj();
        }
    } else if (go->CompareTag("StandPoint")) {
        auto* stand = go->GetComponent<StartPoint>();
        // Leaving here keeps an earlier selection, so a tap on an empty stand does not deselect
        // the car chosen before.
        if (!stand || stand->CurrentStandSituation != CurrentParkState::IsFilled || !stand->CurrentCar ||
            stand->CurrentCar->CarSituationState != CarSituationStates::CanMove)
            return;
        CurrentPoint = stand;
        stand->StartLightDecision(Color(0, 1, 0, 1));
        if (ParkedLotHandler* h = ParkedLotRef.get()) h->play(h->CarClick);
        if (gc && save && save->LotManagementTutorial == 1) gc->moveShowHandToPos();
    } else if (go->CompareTag("PurchaseButton")) {
        if (!gc) return;
        // A stand's or slot's button sits two levels below its component, the next level's button
        // only one, so the grandparent is tried before the parent.
        Transform* up1 = go->transform()->parent();
        Transform* up2 = up1 ? up1->parent() : nullptr;
        if (up2 && up2->gameObject()->GetComponent<StartPoint>())
            gc->OnstartPointsPurchase(up2->gameObject()->GetComponent<StartPoint>());
        else if (up2 && up2->gameObject()->GetComponent<DestinationHandler>())
            gc->OnDestinationPointsPurchaseClick(up2->gameObject()->GetComponent<DestinationHandler>());
        else if (up1 && up1->gameObject()->GetComponent<NextLevelPurchase>())
            gc->onNextLevelPurchase(up1->gameObject()->GetComponent<NextLevelPurchase>());
    }
}

void InputTouchManager::resets() {
    // The event belongs to the class, not to an object in the scene, so its listeners would
    // outlive the reload and point at objects that are gone.
    GameController::onUpdateCashEventForPurchase.clear();
    SceneManager::LoadScene(SceneManager::activeSceneName());
}

// ---- ParkedLotHandler ----

void ParkedLotHandler::Start() {
    if (!thissource) thissource = GetComponent<AudioSource>();
}

void ParkedLotHandler::play(const std::shared_ptr<const AudioClip>& clip) {
    if (AudioSource* s = thissource.get(); s && clip) s->PlayOneShot(clip);
}

void ParkedLotHandler::PlaceingADesiredCar(StartPoint* currentpoint, DestinationHandler* currentPlace) {
    CarHandler* car = currentpoint ? currentpoint->CurrentCar.get() : nullptr;
    if (!car || !currentPlace) return;
    const auto type = static_cast<std::int32_t>(car->CarType);
    // A type outside 0 to 20 is dropped before accepts() sees it: the car neither drives nor gets
    // the red refusal.
    if (type < 0 || type > 20) return;
    if (currentPlace->accepts(car->CarType))
        CarCanGo(currentpoint, currentPlace);
    else
        onWronGPlaceClick(currentPlace);
}

void ParkedLotHandler::onWronGPlaceClick(DestinationHandler* currentPlace) {
    play(WrongDesClip);
    currentPlace->DestinationLightDecision(Color(1, 0, 0, 1));
    if (SaveData* s = SaveData::Instance.get(); s && s->usevibration) Haptics::MediumImpact();
}

void ParkedLotHandler::CarCanGo(StartPoint* startPoint, DestinationHandler* des) {
    CarHandler* car = startPoint->CurrentCar.get();
    if (InputTouchManager* in = inputRef.get()) in->CurrentPoint.reset();
    des->DestinationLightDecision(Color(0, 1, 0, 1));
    des->Parkingsituation = CurrentParkState::IsFilled;
    if (NavAgent* a = car->agent()) {
        // The zone and the destination are set before the agent is enabled, because enabling runs
        // join(), which reads the zone for its path filter and then requests the stored
        // destination. With both points present the car drives to ExitBackwordPos first and turns
        // into the bay from there.
        a->zone = des->navZone;
        if (des->ParkingPointPos && des->ExitBackwordPos)
            a->SetDestination(des->ParkingPointPos->position(), des->ExitBackwordPos->position());
        else if (des->ParkingPointPos)
            a->SetDestination(des->ParkingPointPos->position());
        a->setEnabled(true);
        a->setMayMove(true);
    }
    if (auto* w = car->GetComponent<CarPathWatcher>()) w->armed();
    car->CarSituationState = CarSituationStates::Movning;
    car->CurrentDesScript = des;
    startPoint->CurrentStandSituation = CurrentParkState::IsFree;
    startPoint->CurrentCar.reset();
    car->stopTimerCorotine();
    play(rightDesClip);
}

}  // namespace cs
