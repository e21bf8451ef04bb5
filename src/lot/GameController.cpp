/*
 * Runs one parking lot scene: it opens the stands and slots the player owns, sells the next ones
 * for cash, and handles pause, ads and the double-cash offer. Awake settles the save and the level
 * index, then enableLevelProgression builds navigation and sets up the scene. Cars bring money in
 * through increaseCash and purchases take it out through decreaseCash; both end in a notify that
 * makes the listed price tags refresh themselves. Two counts run side by side: the saved entry,
 * which purchases raise, and the LevelInfo copy, which is set at load.
 */
#include "lot/GameController.h"

#include <algorithm>

#include "core/GSF_SaveLoad.h"
#include "core/GameManager.h"
#include "engine/Audio.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/Platform.h"
#include "engine/Render.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "frontend/Payouts.h"
#include "frontend/ScreenFader.h"
#include "frontend/ScreenKit.h"
#include "lot/CarHandler.h"
#include "lot/LotContent.h"
#include "lot/LotMode.h"
#include "lot/LotNavigation.h"
#include "lot/LotPoints.h"
#include "lot/StartStandHandler.h"
#include "services/GSF_AdsManager.h"
#include "services/LMAnalytics.h"

namespace cs {

// Static, so it outlives the scene. home and onNextLevelPurchase clear it before loading, or the
// next scene would add its listeners to the old ones.
CashListenerRegistry GameController::onUpdateCashEventForPurchase;

// ---- CashListenerRegistry ----

void CashListenerRegistry::add(Component* owner, Kind kind) {
    // The owner is stored twice: as the key that remove and count compare, and as the reference
    // notify checks for a component that is gone. A null owner is ignored, and duplicates are not
    // filtered out.
    if (owner) entries_.push_back({owner, owner, kind});
}

// Takes out the first match only, so an owner added twice with the same kind is still listed once
// afterwards. No match leaves the list as it was.
void CashListenerRegistry::remove(Component* owner, Kind kind) {
    // The loop must stop right after the erase, because erasing from a vector invalidates the
    // iterator.
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
        if (it->key == owner && it->kind == kind) {
            entries_.erase(it);
            return;
        }
}

int CashListenerRegistry::count(const Component* owner) const {
    return static_cast<int>(
        std::count_if(entries_.begin(), entries_.end(), [owner](const Entry& e) { return e.key == owner; }));
}

void CashListenerRegistry::notify() {
    // Copied: a refresh never changes the list, but a listener's scene may be going away.
    const std::vector<Entry> list = entries_;
    for (const Entry& e : list) {
        Component* c = e.owner.get();
        if (!c) continue;
        // The kind alone decides the cast, with no check of the real type. Adding a component
        // under the wrong kind would call a method on an object of another class.
        switch (e.kind) {
            case Stand:
                static_cast<StartPoint*>(c)->setPurchaseStatusText();
                break;
            case Slot:
                static_cast<DestinationHandler*>(c)->checkPurchaseStatus();
                break;
            case NextLevel:
                static_cast<NextLevelPurchase*>(c)->setPurchaseStatusText();
                break;
        }
    }
}

// One instance for the whole run, created on first use. Its counters carry on across scene loads,
// since nothing here resets them.
LotSessionStats& LotSessionStats::get() {
    static LotSessionStats s;
    return s;
}

// ---- set-up ----

LevelInfo* GameController::level() {
    // Awake sets the index to -1 when no lot could be loaded, so callers must expect null.
    if (currentLevel < 0 || currentLevel >= static_cast<int>(allLevels.size())) return nullptr;
    return &allLevels[static_cast<size_t>(currentLevel)];
}

// Uses the same index as level(), so both describe the same lot. The pointer leads into the saved
// vector and goes stale if that grows; Awake does its appending before the first call.
ParkingLotLevelsSaveableData* GameController::savedEntry() {
    if (!_saveData || !_saveData->ParkingLotLevelData) return nullptr;
    auto& list = *_saveData->ParkingLotLevelData;
    if (currentLevel < 0 || currentLevel >= static_cast<int>(list.size())) return nullptr;
    return &list[static_cast<size_t>(currentLevel)];
}

void GameController::save() {
    GSF_SaveLoad::SaveProgress();
}

// The order matters: the save must exist before _saveData is taken, the saved list must cover
// every level before fetchFormSavedData indexes it, and currentLevel must be set before
// enableLevelProgression looks up its lot.
void GameController::Awake() {
    Platform::targetFrameRate = 60;
    if (SaveData::Instance)
        GSF_SaveLoad::LoadProgress();
    else
        InitializeSession();
    _saveData = SaveData::Instance;
    // The first controller keeps the role; a later one does not replace it while it is still
    // there.
    if (!instance) instance = this;
    // The other half of showVideo: both use kRewardLotDoubleCash, so a reward earned there arrives
    // in GiveReward.
    GSF_AdsManager::SetRewardHandler(kRewardLotDoubleCash, this, [this] { GiveReward(); });

    const int n = static_cast<int>(allLevels.size());
    if (n == 0) {
        // No lot could be loaded (the log says why; the scene shows its card). The player's lot
        // progress stays exactly as saved, so mended content gives every lot back.
        currentLevel = -1;
        Physics::autoSimulation = true;
        if (screen.CashText) cashAni = screen.CashText->GetComponent<Animator>();
        if (!g_AudioSource) g_AudioSource = GetComponent<AudioSource>();
        updateCashText();
        return;
    }
    auto& saved = _saveData->ParkingLotLevelData;
    // A list longer than the level table is accepted and its extra entries are left alone. A
    // shorter one is topped up below: with 4 levels and 2 saved entries, indices 2 and 3 are
    // appended. A missing or empty one is built from scratch.
    if (saved && static_cast<int>(saved->size()) >= n && n > 0) {
        fetchFormSavedData();
    } else if (saved && !saved->empty() && n > 0) {
        // Levels added since the last save: the ones without an entry start from their authored
        // counts, the entries that exist hold what the player bought.
        for (int i = static_cast<int>(saved->size()); i < n; ++i)
            saved->push_back({allLevels[static_cast<size_t>(i)].nbrOfActiveStands,
                              allLevels[static_cast<size_t>(i)].nbrOfActiveParkObjs});
        save();
        fetchFormSavedData();
    } else {
        FetchDataFromGame();
    }

    // The saved level counts from 1, the index from 0. Buying on from the last of 5 lots stores 6,
    // which is above n, so the player starts again at lot 1, index 0.
    if (_saveData->LotManagementLevel > n || _saveData->LotManagementLevel < 1) {
        // Below 1 only a damaged file can say; the level table starts at 1 either way.
        _saveData->LotManagementLevel = 1;
        save();
    }
    currentLevel = _saveData->LotManagementLevel - 1;
    Physics::autoSimulation = true;
    if (screen.CashText) cashAni = screen.CashText->GetComponent<Animator>();
    if (!g_AudioSource) g_AudioSource = GetComponent<AudioSource>();
    updateCashText();
    if (LevelInfo* L = level()) {
        SceneCam = L->levelCam;
        if (SceneCam) {
            SceneCam->SetActive(true);
            CamAni = SceneCam->GetComponent<Animator>();
        }
    }
    if (screen.levelLabel) screen.levelLabel->text = "LOT " + std::to_string(currentLevel + 1);
    enableLevelProgression();
}

// Writes the authored counts as the first saved state. The LevelInfo counts are not touched, so
// both sides agree from the start.
void GameController::FetchDataFromGame() {
    if (allLevels.empty()) return;
    auto list = std::make_shared<std::vector<ParkingLotLevelsSaveableData>>();
    for (const LevelInfo& L : allLevels) list->push_back({L.nbrOfActiveStands, L.nbrOfActiveParkObjs});
    _saveData->ParkingLotLevelData = list;
    save();
}

// Copies the saved counts into the level table. The saved list must have at least as many entries
// as allLevels, because it is indexed without a check.
void GameController::fetchFormSavedData() {
    auto& list = *_saveData->ParkingLotLevelData;
    bool mended = false;
    for (size_t i = 0; i < allLevels.size(); ++i) {
        LevelInfo& L = allLevels[i];
        auto& e = list[i];
        // A count outside the level (a damaged or hand-edited file) would index past its stands.
        const int stands = static_cast<int>(L.record ? L.record->stands.size() : L.standObjs.size());
        const int slots = static_cast<int>(L.record ? L.record->slots.size() : L.parkObjs.size());
        // A saved 9 in a lot with 6 stands becomes 6, and -1 becomes 0. The mended number goes
        // back into the save as well, so the warning does not return on the next load.
        const int s = std::clamp(e.StartStandsToAvtive, 0, stands),
                  p = std::clamp(e.ParkingSlotsToActive, 0, slots);
        if (s != e.StartStandsToAvtive || p != e.ParkingSlotsToActive) {
            Debug::LogWarning("[Lot] saved purchases of lot " + std::to_string(i + 1) + " were out of range");
            e.StartStandsToAvtive = s;
            e.ParkingSlotsToActive = p;
            mended = true;
        }
        L.nbrOfActiveStands = s;
        L.nbrOfActiveParkObjs = p;
    }
    if (mended) save();
}

// Shared by loading and buying, so a bought stand ends up in the same state as one that was open
// from the start.
void GameController::unlockStand(StartPoint* s) {
    s->CurrentStandSituation = CurrentParkState::IsFree;
    s->isUnlocked = true;
    if (s->priceObj) s->priceObj->SetActive(false);
    if (s->BorderLinesToEnable) s->BorderLinesToEnable->SetActive(true);
    if (s->tapTarget) s->tapTarget->setEnabled(true);
}

// feedSupply is true at load, where this call hands the slot's types to the StartStandHandler. A
// purchase passes false because OnDestinationPointsPurchaseClick adds the types itself; passing
// true there too would add them twice.
void GameController::unlockSlot(DestinationHandler* d, bool feedSupply) {
    d->Parkingsituation = CurrentParkState::IsFree;
    d->isUnlocked = true;
    if (d->priceObj) d->priceObj->SetActive(false);
    if (d->numObj) d->numObj->SetActive(true);
    if (d->LineObjsToEnable) d->LineObjsToEnable->SetActive(true);
    if (d->tapTarget) d->tapTarget->setEnabled(true);
    StartStandHandler* sup = startPointRef.get();
    if (feedSupply && sup) {
        if (d->Destinationtype != Destinationtype::None)
            sup->numCountList.push_back(static_cast<int>(d->Destinationtype));
        if (d->SecondryDestinationtype != Destinationtype::None)
            sup->otherAllTypeofPointList.push_back(static_cast<int>(d->SecondryDestinationtype));
    }
}

// Needs both the level and its saved entry, and does nothing if either is absent. Open objects are
// handled by unlockStand and unlockSlot; locked ones lose their tap target and join the cash
// listeners.
void GameController::enableLevelProgression() {
    if (!_saveData || _saveData->LotManagementLevel < 1) return;
    LevelInfo* L = level();
    ParkingLotLevelsSaveableData* S = savedEntry();
    if (!L || !S) return;
    StartStandHandler* sup = startPointRef.get();
    if (L->LevelObj) L->LevelObj->SetActive(true);
    if (sup) sup->poolingSpeedTime = L->PoolingSpeed;
    if (L->record)
        if (LotNavigation* nav = navigation ? navigation.get() : LotNavigation::instance.get()) {
            // Cars look navigation up through the static instance, so it has to point at the
            // object that is built here.
            if (!LotNavigation::instance) LotNavigation::instance = nav;
            std::vector<NavZone> zones;
            // Zone numbers start at 1 and wrap round: slot 0 gets zone 1, and slot kMaxZones gets
            // zone 1 again. Slots that far apart share a number.
            for (size_t i = 0; i < L->record->slots.size(); ++i)
                zones.push_back({L->record->slots[i].bay, 1 + static_cast<int>(i) % kMaxZones});
            nav->build(L->record->walkable, L->record->obstacles, zones);
        }

    for (int i = 0; i < static_cast<int>(L->standObjs.size()); ++i) {
        StartPoint* s = L->standObjs[static_cast<size_t>(i)].get();
        if (!s) continue;
        if (i < L->nbrOfActiveStands) {
            unlockStand(s);
        } else {
            s->CurrentStandSituation = CurrentParkState::NotPurchased;
            s->isUnlocked = false;
            if (s->priceObj) s->priceObj->SetActive(false);
            if (s->tapTarget) s->tapTarget->setEnabled(false);
            onUpdateCashEventForPurchase.add(s, CashListenerRegistry::Stand);
        }
    }
    for (int i = 0; i < static_cast<int>(L->parkObjs.size()); ++i) {
        DestinationHandler* d = L->parkObjs[static_cast<size_t>(i)].get();
        if (!d || i >= L->nbrOfActiveParkObjs) continue;
        unlockSlot(d, true);
    }
    if (sup) {
        // Compared with >= because a loaded count may already be well past the threshold.
        if (S->ParkingSlotsToActive >= L->startPlacingOtherCars) sup->startPlacingOtherCars = true;
        if (S->ParkingSlotsToActive >= L->startPlacingNumCars) sup->startPlacingNumCars = true;
    }
    for (int i = L->nbrOfActiveParkObjs; i < static_cast<int>(L->parkObjs.size()); ++i) {
        DestinationHandler* d = L->parkObjs[static_cast<size_t>(i)].get();
        if (!d) continue;
        d->Parkingsituation = CurrentParkState::NotPurchased;
        d->isUnlocked = false;
        if (d->priceObj) d->priceObj->SetActive(false);
        if (d->numObj) d->numObj->SetActive(false);
        if (d->LineObjsToEnable) d->LineObjsToEnable->SetActive(false);
        if (d->tapTarget) d->tapTarget->setEnabled(false);
        onUpdateCashEventForPurchase.add(d, CashListenerRegistry::Slot);
    }
    if (sup) sup->AllAvailableStands = L->standObjs;
    const int nStands = static_cast<int>(L->standObjs.size()), nSlots = static_cast<int>(L->parkObjs.size());
    // Every tag was switched off above; now only the first locked stand shows its price. With 3 of
    // 6 stands open that is index 3. Slots follow the same rule below, so things are sold one at a
    // time and in list order.
    if (S->StartStandsToAvtive < nStands)
        if (StartPoint* s = L->standObjs[static_cast<size_t>(L->nbrOfActiveStands)].get(); s && s->priceObj)
            s->priceObj->SetActive(true);
    if (S->ParkingSlotsToActive < nSlots)
        if (DestinationHandler* d = L->parkObjs[static_cast<size_t>(L->nbrOfActiveParkObjs)].get();
            d && d->priceObj)
            d->priceObj->SetActive(true);
    if (S->ParkingSlotsToActive >= L->MoveCamToNextPos && CamAni) CamAni->Play("CamAni");
    NextLevelPurchase* next =
        L->nextlevelPurchaseObj ? L->nextlevelPurchaseObj->GetComponent<NextLevelPurchase>() : nullptr;
    // Hidden first, then shown only if all slots are bought. Stands still for sale do not hold
    // back the next lot.
    if (next) next->show(false);
    if (S->ParkingSlotsToActive >= nSlots && next) {
        next->show(true);
        onUpdateCashEventForPurchase.add(next, CashListenerRegistry::NextLevel);
    }
}

void GameController::Start() {
    if (runStartSteps)
        if (ScreenFader* fader = ScreenFader::Instance.get()) fader->FadeOut(2.0f, {}, true);
    // The listeners were registered during Awake; this gives them their first refresh one second
    // in, without waiting for cash to change.
    Invoke([] { onUpdateCashEventForPurchase.notify(); }, 1.0);
    // The network is tested once, here. Offline, the double-cash offer never starts and showAds
    // returns at once.
    if (Platform::isNetworkReachable()) {
        isInternetAvailable = true;
        offerTimerId_ = StartCoroutine(offerTimer());
    }
    if (screen.twoXRewardBar) screen.twoXRewardBar->SetActive(false);
    if (runStartSteps && level())
        LMAnalytics::NewProgressionEvent(LevelStatus::Start,
                                         "lm_startedlvl_" + std::to_string(currentLevel + 1), "", -1);
}

void GameController::OnDestroy() {
    // Leaving the scene however it happens must not leave the game frozen by an ad pause.
    if (adPause_) Time::timeScale = 1.0f;
}

// ---- cash ----

void GameController::updateCashText() {
    if (screen.CashText && _saveData) screen.CashText->text = std::to_string(_saveData->Cash);
}

void GameController::playOneShot(const std::shared_ptr<const AudioClip>& clip) {
    if (AudioSource* a = g_AudioSource.get(); a && clip) a->PlayOneShot(clip);
}

// Takes the plain fare and applies isTwoX itself: a fare of 10 pays 20 while the bonus runs.
// Callers must not multiply first, or the same fare would pay 40; CarHandler doubles only the
// figure it displays.
void GameController::increaseCash(int cash) {
    // A car's fare is the lot's steady income, not a reward: an event per fare would flood the analytics.
    Payouts::pay({Currency::Cash, cash * isTwoX, "", screen.CashText.get()});
    if (cashAni) cashAni->Play("CashTextAni");
    playOneShot(CashCollect);
    onUpdateCashEventForPurchase.notify();
    const int step = _saveData->LotManagementTutorial;
    // Each fare may be the one that reaches the amount the next tutorial step waits for, so the
    // check is repeated here for steps 2 to 4.
    if (step >= 2 && step <= 4) moveShowHandToPos();
}

// Does not check the balance, so callers must compare cash with the price first or it would go
// negative.
void GameController::decreaseCash(int cash) {
    _saveData->Cash -= cash;
    Payouts::announce(Currency::Cash);
    save();
    if (cashAni) cashAni->Play("CashTextAni");
    playOneShot(CashDetect);
    updateCashText();
    onUpdateCashEventForPurchase.notify();
    const int step = _saveData->LotManagementTutorial;
    if (step == 3 || step == 4) disabelHandObj();
}

// ---- purchases ----

void GameController::onStandPointPurchaseSuccessful(StartPoint* currentPoint) {
    unlockStand(currentPoint);
    // The StartStandHandler works with positions in AllAvailableStands, so the stand is searched
    // for by pointer and its index is passed on. A stand that is not in that list adds nothing.
    if (StartStandHandler* sup = startPointRef.get()) {
        const auto& stands = sup->AllAvailableStands;
        for (size_t i = 0; i < stands.size(); ++i)
            if (stands[i].get() == currentPoint) sup->noOfAvailaleSlots.push_back(static_cast<int>(i));
    }
}

void GameController::OnstartPointsPurchase(StartPoint* current) {
    LevelInfo* L = level();
    ParkingLotLevelsSaveableData* S = savedEntry();
    if (!current || !L || !S || _saveData->Cash < current->StandPrice) return;
    const int n = static_cast<int>(L->standObjs.size());
    if (S->StartStandsToAvtive >= n) return;
    // The saved count doubles as the index of the next locked stand: with 3 open, indices 0 to 2
    // are taken and index 3 opens now.
    StartPoint* next = L->standObjs[static_cast<size_t>(S->StartStandsToAvtive)].get();
    if (!next) return;
    onStandPointPurchaseSuccessful(next);
    decreaseCash(current->StandPrice);
    // Only the saved count moves. L->nbrOfActiveStands keeps its value from the load, so code
    // after a purchase must read S.
    S->StartStandsToAvtive += 1;
    // Needed although decreaseCash has just saved, because that save ran before the count went up.
    save();
    LotSessionStats::get().purchases.push_back({Time::time, "stand", current->StandPrice});
    onUpdateCashEventForPurchase.remove(current, CashListenerRegistry::Stand);
    if (S->StartStandsToAvtive < n)
        if (StartPoint* s = L->standObjs[static_cast<size_t>(S->StartStandsToAvtive)].get();
            s && s->priceObj) {
            s->priceObj->SetActive(true);
            onUpdateCashEventForPurchase.add(s, CashListenerRegistry::Stand);
        }
    // The notify inside decreaseCash came before the count and the offered stand changed, so the
    // listeners are refreshed once more.
    onUpdateCashEventForPurchase.notify();
    const std::string lv = std::to_string(currentLevel + 1), c = std::to_string(S->StartStandsToAvtive);
    LMAnalytics::NewDesignEvent(
        "standlotpurchased:" + lv + ":" + c + "_standlotpurchased_" + lv + "_" + c + "_standpointpurchased",
        0);
}

void GameController::onDestinationPointPurchaseSuccessful(DestinationHandler* currentPoint) {
    unlockSlot(currentPoint, false);
}

// Follows the same steps as the stand purchase, and then also updates the supply of cars and the
// camera.
void GameController::OnDestinationPointsPurchaseClick(DestinationHandler* current) {
    LevelInfo* L = level();
    ParkingLotLevelsSaveableData* S = savedEntry();
    if (!current || !L || !S || _saveData->Cash < current->ParkPointPrice) return;
    const int n = static_cast<int>(L->parkObjs.size());
    if (S->ParkingSlotsToActive >= n) return;
    DestinationHandler* next = L->parkObjs[static_cast<size_t>(S->ParkingSlotsToActive)].get();
    if (!next) return;
    onDestinationPointPurchaseSuccessful(next);
    decreaseCash(current->ParkPointPrice);
    S->ParkingSlotsToActive += 1;
    save();
    LotSessionStats::get().purchases.push_back({Time::time, "slot", current->ParkPointPrice});
    onUpdateCashEventForPurchase.remove(current, CashListenerRegistry::Slot);
    // The next slot goes on sale, or, once the last one is bought, the next lot does.
    if (S->ParkingSlotsToActive < n) {
        if (DestinationHandler* d = L->parkObjs[static_cast<size_t>(S->ParkingSlotsToActive)].get();
            d && d->priceObj) {
            d->priceObj->SetActive(true);
            onUpdateCashEventForPurchase.add(d, CashListenerRegistry::Slot);
        }
    } else if (NextLevelPurchase* nx = L->nextlevelPurchaseObj
                                           ? L->nextlevelPurchaseObj->GetComponent<NextLevelPurchase>()
                                           : nullptr) {
        nx->show(true);
        onUpdateCashEventForPurchase.add(nx, CashListenerRegistry::NextLevel);
    }
    StartStandHandler* sup = startPointRef.get();
    if (sup) {
        // Equality is enough here: the count rises by one per purchase, and thresholds already
        // passed at load were handled by enableLevelProgression.
        if (L->startPlacingOtherCars == S->ParkingSlotsToActive) sup->startPlacingOtherCars = true;
        if (L->startPlacingNumCars == S->ParkingSlotsToActive) sup->startPlacingNumCars = true;
    }
    if (S->ParkingSlotsToActive >= L->MoveCamToNextPos && CamAni) CamAni->Play("CamAni");
    if (sup) {
        if (current->Destinationtype != Destinationtype::None)
            sup->numCountList.push_back(static_cast<int>(current->Destinationtype));
        if (current->SecondryDestinationtype != Destinationtype::None)
            sup->otherAllTypeofPointList.push_back(static_cast<int>(current->SecondryDestinationtype));
    }
    onUpdateCashEventForPurchase.notify();
    const std::string lv = std::to_string(currentLevel + 1), c = std::to_string(S->ParkingSlotsToActive);
    LMAnalytics::NewDesignEvent(
        "parklotpurchased:" + lv + ":" + c + "_parklotpurchased_" + lv + "_" + c + "_parkpointpurchased", 0);
}

void GameController::onNextLevelPurchase(NextLevelPurchase* currentpurchase) {
    if (!currentpurchase || _saveData->Cash < currentpurchase->nextLevelPrice) return;
    decreaseCash(currentpurchase->nextLevelPrice);
    _saveData->LotManagementLevel += 1;
    // The new level must be saved before the scene is loaded again, because Awake picks the lot
    // from the save.
    save();
    LotSessionStats::get().purchases.push_back({Time::time, "level", currentpurchase->nextLevelPrice});
    onUpdateCashEventForPurchase.remove(currentpurchase, CashListenerRegistry::NextLevel);
    onUpdateCashEventForPurchase.clear();
    LMAnalytics::NewDesignEvent("nextlvlpurchased:_saveData.LotManagementLevel:nextlvlpurchased_" +
                                    std::to_string(_saveData->LotManagementLevel) + "_nextpurchased",
                                1);
    startLoading(SceneManager::activeSceneName());
}

// ---- scene changes ----

void GameController::startLoading(const std::string& scenename) {
    StartCoroutine(loadScene(scenename));
}

Sequence GameController::loadScene(std::string name) {
    if (screen.loadingScreen) screen.loadingScreen->SetActive(true);
    if (screen.loadingfiller) screen.loadingfiller->fillAmount = 0.0f;
    co_await Wait(0.1);
    asyncLoad = SceneManager::LoadSceneAsync(name);
    // Ends on full progress or on isDone, whichever comes first, and is skipped if no load
    // operation was returned.
    while (asyncLoad && asyncLoad->progress < 1.0f && !asyncLoad->isDone) {
        if (screen.loadingfiller) screen.loadingfiller->fillAmount = asyncLoad->progress;
        co_await NextFrame();
    }
}

void GameController::home() {
    onUpdateCashEventForPurchase.clear();
    // Leaving from the pause panel: the menu runs at full speed, with sound.
    Time::timeScale = 1.0f;
    AudioListener::pause = false;
    startLoading("MainMenu");
}

void GameController::Update() {
    const bool loading = screen.loadingScreen && screen.loadingScreen->activeInHierarchy();
    kit::pauseKeys(screen.pausePanel, !loading, [this] { PauseLevel(); }, [this] { ResumeLevel(); });
}

void GameController::PauseLevel() {
    // Without a panel nothing is paused, so the game cannot freeze with nothing on screen to
    // resume it.
    if (!screen.pausePanel) return;
    AudioListener::pause = true;
    screen.pausePanel->SetActive(true);
    Time::timeScale = 0.0f;
}

void GameController::ResumeLevel() {
    Time::timeScale = 1.0f;
    AudioListener::pause = false;
    if (screen.pausePanel) screen.pausePanel->SetActive(false);
}

// ---- tutorial hand ----

void GameController::moveShowHandToPos() {
    if (!_saveData) return;
    const int step = _saveData->LotManagementTutorial;
    static constexpr int kNeed[] = {0, 0, 100, 150, 6000};
    // The table is indexed by step, so the range test has to come first. Step 2 waits for 100
    // cash, step 3 for 150 and step 4 for 6000.
    if (step < 0 || step > 4 || _saveData->Cash < kNeed[step]) return;
    if (screen.TutorialPanel) screen.TutorialPanel->SetActive(true);
    if (screen.handObj) {
        screen.handObj->SetActive(true);
        if (step < static_cast<int>(screen.moveHandPos.size()) && screen.moveHandPos[static_cast<size_t>(step)])
            screen.handObj->transform()->setLocalPosition(screen.moveHandPos[static_cast<size_t>(step)]->localPosition());
    }
    // The step counts as done when the hand appears, not when the player follows it. A hand shown
    // at step 2 leaves the save at 3, which is why decreaseCash hides it at 3 or 4.
    _saveData->LotManagementTutorial += 1;
    save();
}

void GameController::disabelHandObj() {
    if (screen.TutorialPanel) screen.TutorialPanel->SetActive(false);
    if (screen.handObj) screen.handObj->SetActive(false);
}

// ---- interstitial pacing ----

void GameController::showAds() {
    // Called once per parked car. With a limit of 4, the fourth car starts the ad pause, which
    // sets the count back to 0; adPause_ keeps a second pause from starting on top of the first.
    if (!isInternetAvailable) return;
    ++showAdsCount;
    if (showAdsCount >= adsToShowAfterParkCount && !adPause_) StartCoroutine(adPause());
}

Sequence GameController::adPause() {
    adPause_ = true;
    if (screen.adfiller) screen.adfiller->fillAmount = 0.0f;
    showAdsCount = 0;
    if (screen.adLoadPanel) screen.adLoadPanel->SetActive(true);
    Time::timeScale = 0.0f;
    if (screen.adfiller) screen.adfiller->fillAmount = 1.0f;
    // Real-time waits, because game time has just been stopped. The ad is requested after one
    // second and play resumes one second later, by this timer and not by a signal from the ad.
    co_await WaitRealtime(1.0);
    GSF_AdsManager::ShowInterstitial(0, "LotGamePlay");
    co_await WaitRealtime(1.0);
    onInterstitialAdsClose();
}

// Undoes adPause. Clearing adPause_ also tells OnDestroy that there is no frozen time left to
// restore.
void GameController::onInterstitialAdsClose() {
    Time::timeScale = 1.0f;
    adPause_ = false;
    if (screen.adLoadPanel) screen.adLoadPanel->SetActive(false);
    if (screen.adfiller) screen.adfiller->fillAmount = 1.0f;
}

// ---- double cash ----

Sequence GameController::offerTimer() {
    // Runs once per offer: from Start, and again each time a bonus ends, so the button returns
    // after the same delay.
    co_await Wait(timeToEnableTwoXObj);
    if (screen.twoXButton) screen.twoXButton->SetActive(true);
}

void GameController::showVideo() {
    GSF_AdsManager::ShowRewardedVideo(kRewardLotDoubleCash);
}

void GameController::GiveReward() {
    Invoke([this] { RewardMethod(); }, 0.1);
}

void GameController::RewardMethod() {
    if (screen.twoXButton) screen.twoXButton->SetActive(false);
    if (screen.twoXRewardBar) screen.twoXRewardBar->SetActive(true);
    if (screen.twoXfiller) screen.twoXfiller->fillAmount = 1.0f;
    isTwoX = 2;
    // The tween holds its own reference and tests it on each step, so it does not rely on the
    // image still being there.
    Ref<Image> filler = screen.twoXfiller;
    // Linear, so the bar shows the share of bonus time left: halfway through twoXRewardedTime it
    // stands at 0.505. The end of the tween is also what ends the bonus, so its length sets how
    // long fares count double.
    Tweens::Float(this, 1.0f, 0.01f, twoXRewardedTime,
                  [filler](float v) {
                      if (filler) filler->fillAmount = v;
                  })
        ->SetEase(Ease::Linear)
        ->OnComplete([this] {
            isTwoX = 1;
            if (screen.twoXRewardBar) screen.twoXRewardBar->SetActive(false);
            offerTimerId_ = StartCoroutine(offerTimer());
        });
}

}  // namespace cs
