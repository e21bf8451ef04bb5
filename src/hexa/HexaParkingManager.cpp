/*
 * Runs one hexa level from loading to reward. On start it picks the level from the saved index,
 * builds and activates its root, collects the nodes and frames the camera; from then on each frame
 * turns new touches into taps on nodes. A win runs as a coroutine that shows the panel, pays,
 * unlocks and records stars. The flags for a finished level, a pending skip and a doubled reward
 * are only ever raised, because playing on means changing the saved index if needed and loading
 * the scene again.
 */
#include "hexa/HexaParkingManager.h"

#include <algorithm>
#include <cmath>

#include "core/GSF_SaveLoad.h"
#include "core/GameManager.h"
#include "core/PlayerPrefHandler.h"
#include "core/SaveData.h"
#include "engine/Animator.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/UISystem.h"
#include "engine/Widgets.h"
#include "frontend/DelayedCounter.h"
#include "frontend/Payouts.h"
#include "frontend/ScreenKit.h"
#include "hexa/HPTutorial.h"
#include "hexa/HexaMode.h"
#include "hexa/HexaParkingLevel.h"
#include "hexa/HexaProgress.h"
#include "hexa/Node.h"
#include "services/GSF_AdsManager.h"
#include "services/LMAnalytics.h"

namespace cs {

namespace {
// Paid for the win and once more for the doubling video, so a doubled win brings 500.
constexpr int kReward = 250;
constexpr float kBlockedShakeSeconds = 0.32f;

void show(const Ref<GameObject>& o, bool on) {
    if (o) o->SetActive(on);
}

}  // namespace

void HexaParkingManager::Awake() {
    // The first manager keeps the slot; OnDestroy clears it only for the manager that holds it.
    if (!Instance) Instance = this;
    _gameManager = &GameManager::Instance();
    EnsureSessionInitialized();
    // PauseLevel changes both of these static values, and NextLevel loads the scene without
    // restoring them, so each level resets them itself.
    Time::timeScale = 1.0f;
    AudioListener::pause = false;
    GSF_AdsManager::SetRewardHandler(kRewardHexaDouble, this, [this] { onDoubleRewardComplete(); });
    GSF_AdsManager::SetRewardHandler(kRewardHexaSkip, this, [this] { onRewardedVideoComplete(); });
}

void HexaParkingManager::OnDestroy() {
    if (Instance == this) Instance.reset();
}

void HexaParkingManager::Start() {
    levelStart();
}

void HexaParkingManager::levelStart() {
    _saveData = SaveData::Instance;
    ShowBanner();
    const int count = levelCount();
    levelNum = PlayerPrefHandler::CurrentLevelIndex();
    // The upper limit comes first, the lower one after it: with 10 levels a saved 14 plays 10 and
    // a saved 0 plays 1. With no levels the number still ends at 1, and the count test below stops
    // the start.
    if (levelNum > count) levelNum = count;
    if (levelNum == count) show(screens_.skipLvlBtn, false);
    if (levelNum <= 0) levelNum = 1;
    if (screens_.levelNumText) screens_.levelNumText->text = "LEVEL " + std::to_string(levelNum);
    tappingEnabled = true;
    // The count is tested first, so the array is not indexed when it is empty. Leaving here keeps
    // started_ false, and touches stay ignored.
    if (count == 0 || !levelsArr[static_cast<size_t>(levelNum - 1)]) {
        Debug::LogError("Hexa parking: no level to play");
        tappingEnabled = false;
        show(screens_.LoadingScreen, false);
        return;
    }
    GameObject* root = levelsArr[static_cast<size_t>(levelNum - 1)].get();
    // Build has to precede the node search and the tutorial test further down, since both look for
    // objects it creates.
    if (auto* lvl = root->GetComponent<HexaParkingLevel>()) lvl->Build();
    root->SetActive(true);
    nodes.clear();
    for (Node* n : FindObjectsOfType<Node>()) nodes.emplace_back(n);
    // Build creates no nodes for a rejected record. The method still runs to its end, so the
    // loading screen closes and the pause keys work.
    if (nodes.empty()) {
        Debug::LogError("Hexa parking: level " + std::to_string(levelNum) + " has no playable graph");
        tappingEnabled = false;
    }
    // Three stars still come with a wrong tap and its undo: the HUD says how many taps that is.
    const int target = threeStarTaps(optimalTaps());
    // A target of zero or less hides the chip and leaves its text alone.
    show(screens_.targetChip, target > 0);
    if (screens_.targetText && target > 0)
        screens_.targetText->text = "up to " + std::to_string(target) + " taps";
    if (screens_.Bg) screens_.Bg->Play();
    frameCamera();
    show(screens_.tutorialBanner, static_cast<bool>(HPTutorial::instance));
    show(screens_.LoadingScreen, false);
    // Opens touch handling and the pause keys, so it is set only once nodes and camera are ready.
    started_ = true;
    LMAnalytics::NewProgressionEvent(LevelStatus::Start, "hp_level_" + std::to_string(levelNum), "", -1);
}

// levelNum counts from 1 and the array from 0. Null means the number is out of range, the root is
// gone or it carries no level component.
HexaParkingLevel* HexaParkingManager::activeLevel() const {
    if (levelNum < 1 || levelNum > levelCount()) return nullptr;
    GameObject* root = levelsArr[static_cast<size_t>(levelNum - 1)].get();
    return root ? root->GetComponent<HexaParkingLevel>() : nullptr;
}

// -1 stands for no level; the completion panel shows a par only for values above zero.
int HexaParkingManager::optimalTaps() const {
    const HexaParkingLevel* lvl = activeLevel();
    return lvl ? lvl->record.optimal : -1;
}

void HexaParkingManager::frameCamera() {
    Camera* cam = screens_.levelCam.get();
    // Without nodes the extents below would keep their huge inverted starting values.
    if (!cam || nodes.empty()) return;
    float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
    for (const Ref<Node>& n : nodes) {
        const glm::vec3 p = n->transform()->position();
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x), minZ = std::min(minZ, p.z),
        maxZ = std::max(maxZ, p.z);
    }
    // Added around the outermost node centres, so spots of radius 1 stay wholly in view with some
    // room to spare.
    const float margin = 1.6f;
    const float halfW = (maxX - minX) * 0.5f + margin, halfD = (maxZ - minZ) * 0.5f + margin;
    const float pitch = 64.0f;
    // At distance d the view reaches d * tanHalf above and below its middle, and aspect times that
    // to each side. The two fits below solve this for d.
    const float tanHalf = std::tan(glm::radians(cam->fieldOfView * 0.5f));
    const float aspect = static_cast<float>(Screen::width) / static_cast<float>(std::max(1, Screen::height));
    // The HUD takes the top and the buttons and banner the bottom: the board gets about 62 % of
    // the height, and all of the width but a rim.
    const float byWidth = halfW / (tanHalf * aspect * 0.94f);
    // Seen at a 64 degree pitch, ground depth shrinks by sin 64, about 0.9. With halfD = 5 and a
    // 60 degree field of view this gives 4.49 / 0.358, about 12.6.
    const float byDepth = halfD * std::sin(glm::radians(pitch)) / (tanHalf * 0.62f);
    // The larger distance satisfies both fits, and the floor of 12 keeps the camera from closing
    // in on tiny boards.
    const float d = std::max({byWidth, byDepth, 12.0f});
    // Aiming slightly towards -Z lifts the board above the middle of the screen; at d = 12.6 and a
    // 60 degree field of view the shift is about 0.44.
    const glm::vec3 target{(minX + maxX) * 0.5f, 0.0f, (minZ + maxZ) * 0.5f - d * tanHalf * 0.06f};
    // The rotation has to be set before the position, which is worked out from forward().
    cam->transform()->setEulerAngles({pitch, 0.0f, 0.0f});
    cam->transform()->setPosition(target - cam->transform()->forward() * d);
}

void HexaParkingManager::Update() {
    keyboardShortcuts();
    handleTouches();
    // noOfMoves is a public field without a setter, so the HUD compares it each frame and writes
    // the text only on a change.
    if (screens_.tapsCounter) {
        const std::string t = std::to_string(noOfMoves);
        if (screens_.tapsCounter->text != t) screens_.tapsCounter->text = t;
    }
}

void HexaParkingManager::keyboardShortcuts() {
    kit::pauseKeys(
        screens_.pausePanel, started_ && !completing_, [this] { PauseLevel(); }, [this] { ResumeLevel(); });
}

void HexaParkingManager::handleTouches() {
    if (!started_) return;
    for (const Touch& t : Input::touches()) {
        // Only the frame a finger lands counts, so holding or dragging adds no taps, and touches
        // over the UI are left to the widgets.
        if (t.phase != TouchPhase::Began || t.overUI) continue;
        Camera* cam = screens_.levelCam ? screens_.levelCam.get() : Camera::main();
        if (!cam) return;
        const Ray ray = cam->ScreenPointToRay(t.position);
        RaycastHit hit;
        if (!Physics::Raycast(ray.origin, ray.direction, &hit, Physics::Infinity,
                              Physics::DefaultRaycastLayers, QueryTriggerInteraction::Ignore) ||
            !hit.collider) {
            continue;
        }
        // The search goes up through the parents, so a collider on a child of a node also counts
        // as that node.
        if (Node* node = hit.collider->gameObject()->GetComponentInParent<Node>()) node->OnTap();
    }
}

void HexaParkingManager::VehicleBlocked(GameObject* vehicle) {
    if (!vehicle || !tappingEnabled || completing_) return;
    if (screens_.blockedSound) screens_.blockedSound->Play();
    // The body shakes, not the car: the car's own transform is what the moves and turns drive.
    if (vehicle->transform()->childCount() == 0) return;
    GameObject* body = vehicle->child(0)->gameObject();
    // A second tap may come in mid-shake. The old tween must go first or two would write the same
    // position, and the reset below removes the offset it left behind.
    Tweens::Kill(body);
    Transform* t = body->transform();
    t->localPosition = glm::vec3(0.0f);
    // The first peak comes at k = 1/12, where the sine is 1 and the offset 0.14 * 11/12, about
    // 0.128. At k = 1 the fading factor is zero.
    Tweens::Float(body, 0.0f, 1.0f, kBlockedShakeSeconds, [t](float k) {
        // Three side-to-side swings that die away, ending where the body started.
        t->localPosition = {0.14f * (1.0f - k) * std::sin(k * 6.0f * 3.14159265f), 0.0f, 0.0f};
    })->SetEase(Ease::Linear);
}

// Takes two passes on purpose: all isEmpty flags are refreshed from the vehicles before any node
// updates its state, so no node works with a mix of old and new flags.
void HexaParkingManager::UpdateNodeStatus() {
    for (Ref<Node>& n : nodes)
        if (n) n->isEmpty = !n->vehicle;
    for (Ref<Node>& n : nodes)
        if (n) n->UpdateState();
}

// Opens or closes the board through the tap colliders, which are what handleTouches aims its rays
// at; tappingEnabled is left as it is.
void HexaParkingManager::ActiveInput(bool value) {
    for (Ref<Node>& n : nodes)
        if (n)
            if (BoxCollider* c = n->tapCollider()) c->setEnabled(value);
}

// Solved means each node holds the vehicle whose ID equals its own, and "empty" nodes hold none.
// Colour is not enough: "red-1" on the node "red-2" fails. An empty node list counts as solved.
bool HexaParkingManager::CheckCompletionStatus() const {
    for (const Ref<Node>& ref : nodes) {
        const Node* n = ref.get();
        if (!n) continue;
        GameObject* car = n->vehicle.get();
        if (n->nodeID != "empty") {
            const VehicleProp* prop = car ? car->GetComponent<VehicleProp>() : nullptr;
            if (!prop || prop->vehicleID != n->nodeID) return false;
        } else if (car) {
            return false;
        }
    }
    return true;
}

void HexaParkingManager::LevelCompleted() {
    // A second call during the win sequence would pay and record the level twice.
    if (completing_) return;
    completing_ = true;
    tappingEnabled = false;
    StartCoroutine(completion());
}

Sequence HexaParkingManager::completion() {
    if (_saveData && _saveData->usevibration) Haptics::MediumImpact();
    if (screens_.Bg) screens_.Bg->Stop();
    if (screens_.WinSound) screens_.WinSound->Play();
    show(screens_.confettiParticles, true);
    show(screens_.tutorialBanner, false);
    if (GameObject* banner = screens_.solvedBanner.get()) {
        banner->SetActive(true);
        banner->transform()->localScale = glm::vec3(0.3f);
        Tweens::Scale(banner->transform(), glm::vec3(1.0f), 0.45f)->SetEase(Ease::OutBack);
    }
    // The solved moment: every car bounces on its spot, one after another.
    float delay = 0.0f;
    for (Ref<Node>& n : nodes)
        if (n && n->vehicle) {
            Transform* car = n->vehicle->transform();
            Tweens::ShakeScale(car, 0.5f, 0.28f, 6)->SetDelay(delay);
            // Each car starts 0.05 s after the previous one, so the fifth begins at 0.2 s.
            delay += 0.05f;
        }
    // The solved board stays in view for this time; unlocking, coins and stars all follow after
    // it.
    co_await Wait(1.5);

    show(screens_.solvedBanner, false);
    if (screens_.movesText) screens_.movesText->text = "COMPLETED IN " + std::to_string(noOfMoves) + " MOVES";
    show(screens_.completePanel, true);
    ShowAdaptiveBanner();
    const int count = levelCount();
    if (levelNum < count) {
        show(screens_.levelCompleteBtns, true);
        show(screens_.gameCompleteBtns, false);
        if (screens_.completePanelLabel) screens_.completePanelLabel->text = "LEVEL COMPLETED";
    } else {
        show(screens_.levelCompleteBtns, false);
        show(screens_.gameCompleteBtns, true);
        if (screens_.completePanelLabel) screens_.completePanelLabel->text = "GAME COMPLETED";
    }
    // Only the newest unlocked level opens another: replaying level 3 with 7 unlocked changes
    // nothing, and the last level unlocks nothing beyond itself.
    if (levelNum == PlayerPrefHandler::UnlockedLevels() && levelNum < count)
        PlayerPrefHandler::UnlockedLevels(levelNum + 1);

    if (screens_.scoreText) {
        // The final amount is written first, so it is right even when the text has no counter to
        // run it up from zero.
        screens_.scoreText->text = std::to_string(kReward);
        if (auto* c = screens_.scoreText->gameObject()->GetComponent<DelayedCounter>())
            c->StartCounting(0, kReward);
    }
    if (_saveData) Payouts::pay({Currency::Coins, kReward, "hexa_level", screens_.totalCoins.get()});

    const int optimal = optimalTaps();
    const int won = starsForTaps(noOfMoves, optimal);
    recordHexaStars(levelNum, won);
    const int best = recordHexaBestTaps(levelNum, noOfMoves);
    for (size_t i = 0; i < screens_.stars.size(); ++i) {
        GameObject* s = screens_.stars[i].get();
        if (!s) continue;
        s->SetActive(true);
        // Stars not won stay visible but faint. With two won, indices 0 and 1 are opaque and index
        // 2 has an alpha of 0.22.
        if (auto* img = s->GetComponent<Image>()) img->color.a = static_cast<int>(i) < won ? 1.0f : 0.22f;
        if (static_cast<int>(i) < won) {
            s->transform()->localScale = glm::vec3(0.2f);
            // The delay grows with the index, so the stars pop in at 0.15, 0.35 and 0.55 s.
            Tweens::Scale(s->transform(), glm::vec3(1.0f), 0.35f)
                ->SetEase(Ease::OutBack)
                ->SetDelay(0.15f + 0.2f * i);
        }
    }
    if (screens_.bestText) {
        std::string line = "your best: " + std::to_string(best);
        if (optimal > 0) line += " \u00B7 par: " + std::to_string(optimal);
        screens_.bestText->text = line;
    }

    LMAnalytics::NewProgressionEvent(LevelStatus::Complete, "hp_level_" + std::to_string(levelNum), "", -1);
    // The interstitial comes last, when coins, unlock and stars have already been dealt with.
    co_await Wait(0.2);
    ShowAds();
}

void HexaParkingManager::ShowAds() {
    GSF_AdsManager::ShowInterstitial(0, "Gamplay");
}

void HexaParkingManager::ShowAdaptiveBanner() {
    show(screens_.AdaptiveBannerPanel, true);
}

void HexaParkingManager::ShowBanner() {
    GSF_AdsManager::ShowBanner();
}

void HexaParkingManager::HideBanner() {
    GSF_AdsManager::HideBanner();
}

// Stops sound and game time; ResumeLevel, RestartLevel and HomeBtn each restore both.
void HexaParkingManager::PauseLevel() {
    AudioListener::pause = true;
    show(screens_.pausePanel, true);
    GSF_AdsManager::ShowInterstitial(0, "Gamplay");
    Time::timeScale = 0.0f;
}

void HexaParkingManager::ResumeLevel() {
    Time::timeScale = 1.0f;
    AudioListener::pause = false;
    show(screens_.pausePanel, false);
}

// Loads the active scene again without touching the saved index, so the same level returns. The
// skip reward moves the index first and then uses this same path to reach the next level.
void HexaParkingManager::RestartLevel() {
    HideBanner();
    if (screens_.completePanel && screens_.completePanel->activeSelf())
        show(screens_.AdaptiveBannerPanel, false);
    Time::timeScale = 1.0f;
    AudioListener::pause = false;
    SceneManager::LoadScene(SceneManager::activeSceneName());
}

void HexaParkingManager::NextLevel() {
    show(screens_.AdaptiveBannerPanel, false);
    // Must be saved before the load, since levelStart reads it to choose the level. After the last
    // level it wraps round to 1.
    PlayerPrefHandler::CurrentLevelIndex(levelNum >= levelCount() ? 1 : levelNum + 1);
    SceneManager::LoadScene(SceneManager::activeSceneName());
}

void HexaParkingManager::HomeBtn() {
    // Restored before leaving, because Home can be pressed while the game is paused and the menu
    // would inherit a stopped clock and muted sound.
    Time::timeScale = 1.0f;
    AudioListener::pause = false;
    show(screens_.AdaptiveBannerPanel, false);
    show(screens_.LoadingScreen, true);
    SceneManager::LoadScene("MainMenu");
}

void HexaParkingManager::OpenLevelSelect() {
    show(screens_.levelSelectPanel, true);
}

void HexaParkingManager::CloseLevelSelect() {
    show(screens_.levelSelectPanel, false);
}

void HexaParkingManager::DoubleRewardBtn() {
    // doubled_ is raised only when the coins are paid, so a video that brings no reward leaves the
    // offer open.
    if (!Platform::isNetworkReachable() || doubled_) return;
    GSF_AdsManager::ShowRewardedVideo(kRewardHexaDouble);
}

void HexaParkingManager::onDoubleRewardComplete() {
    Invoke([this] { RewardMethodForDoubleCoins(); }, 0.1);
}

void HexaParkingManager::RewardMethodForDoubleCoins() {
    // Without save data nothing is paid, and the doubling is not marked as used.
    if (!_saveData) return;
    Payouts::pay({Currency::Coins, kReward, "hexa_double", screens_.totalCoins.get()});
    // One doubling per win: the button has done its job.
    doubled_ = true;
    if (screens_.doubleRewardButton) screens_.doubleRewardButton->interactable = false;
}

void HexaParkingManager::SkipLevel() {
    if (!Platform::isNetworkReachable()) return;
    // Input stays closed behind the loading screen until either the reward loads the scene again
    // or skipWait gives the level back.
    tappingEnabled = false;
    show(screens_.LoadingScreen, true);
    GSF_AdsManager::ShowRewardedVideo(kRewardHexaSkip);
    StartCoroutine(skipWait());
}

Sequence HexaParkingManager::skipWait() {
    // The facade reports only a video watched to the end; when none comes, the player gets the
    // level back instead of a loading screen that never closes.
    co_await WaitRealtime(2.0);
    // With a reward pending the scene is about to reload, so the loading screen stays up; once the
    // level is won, tapping must not come back. The wait runs in real time, so a paused game clock
    // does not hold it up.
    if (rewardPending_ || completing_) co_return;
    show(screens_.LoadingScreen, false);
    tappingEnabled = true;
}

void HexaParkingManager::onRewardedVideoComplete() {
    // Raised at once rather than in the delayed call, so that skipWait waking within that 0.1 s
    // does not reopen the level.
    rewardPending_ = true;
    Invoke([this] { RewardMethodForSkipLevel(); }, 0.1);
}

void HexaParkingManager::RewardMethodForSkipLevel() {
    // As with a win, only the newest unlocked level opens the next; skipping an older one just
    // moves the saved index on.
    if (levelNum == PlayerPrefHandler::UnlockedLevels()) PlayerPrefHandler::UnlockedLevels(levelNum + 1);
    PlayerPrefHandler::CurrentLevelIndex(levelNum + 1);
    RestartLevel();
}

void HexaParkingManager::ShowToast(Text* messageUi, const std::string& msg, Color textClr, float stayDuration) {
    ui::playToast(messageUi, msg, textClr, stayDuration);
}

}  // namespace cs
