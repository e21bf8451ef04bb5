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
#include "frontend/Payouts.h"
#include "frontend/ScreenKit.h"
#include "hexa/HPTutorial.h"
#include "hexa/HexaMode.h"
#include "hexa/HexaParkingLevel.h"
#include "hexa/LevelsLocking.h"
#include "hexa/Node.h"
#include "frontend/DelayedCounter.h"
#include "services/GSF_AdsManager.h"
#include "services/LMAnalytics.h"

namespace cs {

namespace {
constexpr int kReward = 250;

void show(const Ref<GameObject>& o, bool on) {
    if (o) o->SetActive(on);
}

}  // namespace

void HexaParkingManager::Awake() {
    if (!Instance) Instance = this;
    _gameManager = &GameManager::Instance();
    EnsureSessionInitialized();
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
    if (levelNum > count) levelNum = count;
    if (levelNum == count) show(skipLvlBtn, false);
    if (levelNum <= 0) levelNum = 1;
    if (levelNumText) levelNumText->text = "LEVEL " + std::to_string(levelNum);
    tappingEnabled = true;
    if (count == 0 || !levelsArr[static_cast<size_t>(levelNum - 1)]) {
        Debug::LogError("Hexa parking: no level to play");
        tappingEnabled = false;
        show(LoadingScreen, false);
        return;
    }
    GameObject* root = levelsArr[static_cast<size_t>(levelNum - 1)].get();
    if (auto* lvl = root->GetComponent<HexaParkingLevel>()) lvl->Build();
    root->SetActive(true);
    nodes.clear();
    for (Node* n : FindObjectsOfType<Node>()) nodes.emplace_back(n);
    if (nodes.empty()) {
        Debug::LogError("Hexa parking: level " + std::to_string(levelNum) + " has no playable graph");
        tappingEnabled = false;
    }
    if (targetText) targetText->text = optimalTaps() > 0 ? std::to_string(optimalTaps()) : "-";
    if (Bg) Bg->Play();
    frameCamera();
    show(tutorialBanner, static_cast<bool>(HPTutorial::instance));
    show(LoadingScreen, false);
    started_ = true;
    LMAnalytics::NewProgressionEvent(LevelStatus::Start, "hp_level_" + std::to_string(levelNum), "", -1);
}

HexaParkingLevel* HexaParkingManager::activeLevel() const {
    if (levelNum < 1 || levelNum > levelCount()) return nullptr;
    GameObject* root = levelsArr[static_cast<size_t>(levelNum - 1)].get();
    return root ? root->GetComponent<HexaParkingLevel>() : nullptr;
}

int HexaParkingManager::optimalTaps() const {
    const HexaParkingLevel* lvl = activeLevel();
    return lvl ? lvl->record.optimal : -1;
}

void HexaParkingManager::frameCamera() {
    Camera* cam = levelCam.get();
    if (!cam || nodes.empty()) return;
    float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
    for (const Ref<Node>& n : nodes) {
        const glm::vec3 p = n->transform()->position();
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x), minZ = std::min(minZ, p.z),
        maxZ = std::max(maxZ, p.z);
    }
    const float margin = 1.6f;
    const float halfW = (maxX - minX) * 0.5f + margin, halfD = (maxZ - minZ) * 0.5f + margin;
    const float pitch = 64.0f;
    const float tanHalf = std::tan(glm::radians(cam->fieldOfView * 0.5f));
    const float aspect = static_cast<float>(Screen::width) / static_cast<float>(std::max(1, Screen::height));
    // The HUD takes the top and the buttons and banner the bottom: the board gets about 62 % of
    // the height, and all of the width but a rim.
    const float byWidth = halfW / (tanHalf * aspect * 0.94f);
    const float byDepth = halfD * std::sin(glm::radians(pitch)) / (tanHalf * 0.62f);
    const float d = std::max({byWidth, byDepth, 12.0f});
    const glm::vec3 target{(minX + maxX) * 0.5f, 0.0f, (minZ + maxZ) * 0.5f - d * tanHalf * 0.06f};
    cam->transform()->setEulerAngles({pitch, 0.0f, 0.0f});
    cam->transform()->setPosition(target - cam->transform()->forward() * d);
}

void HexaParkingManager::Update() {
    keyboardShortcuts();
    handleTouches();
    if (tapsCounter) {
        const std::string t = std::to_string(noOfMoves);
        if (tapsCounter->text != t) tapsCounter->text = t;
    }
}

void HexaParkingManager::keyboardShortcuts() {
    kit::pauseKeys(pausePanel, started_ && !completing_, [this] { PauseLevel(); }, [this] { ResumeLevel(); });
}

void HexaParkingManager::handleTouches() {
    if (!started_) return;
    for (const Touch& t : Input::touches()) {
        if (t.phase != TouchPhase::Began || t.overUI) continue;
        Camera* cam = levelCam ? levelCam.get() : Camera::main();
        if (!cam) return;
        const Ray ray = cam->ScreenPointToRay(t.position);
        RaycastHit hit;
        if (!Physics::Raycast(ray.origin, ray.direction, &hit, Physics::Infinity,
                              Physics::DefaultRaycastLayers, QueryTriggerInteraction::Ignore) ||
            !hit.collider) {
            continue;
        }
        if (Node* node = hit.collider->gameObject()->GetComponentInParent<Node>()) node->OnTap();
    }
}

void HexaParkingManager::UpdateNodeStatus() {
    for (Ref<Node>& n : nodes)
        if (n) n->isEmpty = !n->vehicle;
    for (Ref<Node>& n : nodes)
        if (n) n->UpdateState();
}

void HexaParkingManager::ActiveInput(bool value) {
    for (Ref<Node>& n : nodes)
        if (n)
            if (BoxCollider* c = n->tapCollider()) c->setEnabled(value);
}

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
    if (completing_) return;
    completing_ = true;
    tappingEnabled = false;
    StartCoroutine(completion());
}

Sequence HexaParkingManager::completion() {
    if (_saveData && _saveData->usevibration) Haptics::MediumImpact();
    if (Bg) Bg->Stop();
    if (WinSound) WinSound->Play();
    show(confettiParticles, true);
    show(tutorialBanner, false);
    if (GameObject* banner = solvedBanner.get()) {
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
            delay += 0.05f;
        }
    co_await Wait(1.5);

    show(solvedBanner, false);
    if (movesText) movesText->text = "COMPLETED IN " + std::to_string(noOfMoves) + " MOVES";
    show(completePanel, true);
    ShowAdaptiveBanner();
    const int count = levelCount();
    if (levelNum < count) {
        show(levelCompleteBtns, true);
        show(gameCompleteBtns, false);
        if (completePanelLabel) completePanelLabel->text = "LEVEL COMPLETED";
    } else {
        show(levelCompleteBtns, false);
        show(gameCompleteBtns, true);
        if (completePanelLabel) completePanelLabel->text = "GAME COMPLETED";
    }
    if (levelNum == PlayerPrefHandler::UnlockedLevels() && levelNum < count)
        PlayerPrefHandler::UnlockedLevels(levelNum + 1);

    if (scoreText) {
        scoreText->text = std::to_string(kReward);
        if (auto* c = scoreText->gameObject()->GetComponent<DelayedCounter>()) c->StartCounting(0, kReward);
    }
    if (_saveData) Payouts::pay({Currency::Coins, kReward, "hexa_level", totalCoins.get()});

    const int optimal = optimalTaps();
    const int won = starsForTaps(noOfMoves, optimal);
    recordHexaStars(levelNum, won);
    for (size_t i = 0; i < stars.size(); ++i) {
        GameObject* s = stars[i].get();
        if (!s) continue;
        s->SetActive(true);
        if (auto* img = s->GetComponent<Image>()) img->color.a = static_cast<int>(i) < won ? 1.0f : 0.22f;
        if (static_cast<int>(i) < won) {
            s->transform()->localScale = glm::vec3(0.2f);
            Tweens::Scale(s->transform(), glm::vec3(1.0f), 0.35f)
                ->SetEase(Ease::OutBack)
                ->SetDelay(0.15f + 0.2f * i);
        }
    }
    if (bestText) bestText->text = optimal > 0 ? "best: " + std::to_string(optimal) + " taps" : "";

    LMAnalytics::NewProgressionEvent(LevelStatus::Complete, "hp_level_" + std::to_string(levelNum), "", -1);
    co_await Wait(0.2);
    ShowAds();
}

void HexaParkingManager::ShowAds() {
    GSF_AdsManager::ShowInterstitial(0, "Gamplay");
}

void HexaParkingManager::ShowAdaptiveBanner() {
    show(AdaptiveBannerPanel, true);
}

void HexaParkingManager::ShowBanner() {
    GSF_AdsManager::ShowBanner();
}

void HexaParkingManager::HideBanner() {
    GSF_AdsManager::HideBanner();
}

void HexaParkingManager::PauseLevel() {
    AudioListener::pause = true;
    show(pausePanel, true);
    GSF_AdsManager::ShowInterstitial(0, "Gamplay");
    Time::timeScale = 0.0f;
}

void HexaParkingManager::ResumeLevel() {
    Time::timeScale = 1.0f;
    AudioListener::pause = false;
    show(pausePanel, false);
}

void HexaParkingManager::RestartLevel() {
    HideBanner();
    if (completePanel && completePanel->activeSelf()) show(AdaptiveBannerPanel, false);
    Time::timeScale = 1.0f;
    AudioListener::pause = false;
    SceneManager::LoadScene(SceneManager::activeSceneName());
}

void HexaParkingManager::NextLevel() {
    show(AdaptiveBannerPanel, false);
    PlayerPrefHandler::CurrentLevelIndex(levelNum >= levelCount() ? 1 : levelNum + 1);
    SceneManager::LoadScene(SceneManager::activeSceneName());
}

void HexaParkingManager::HomeBtn() {
    Time::timeScale = 1.0f;
    AudioListener::pause = false;
    show(AdaptiveBannerPanel, false);
    show(LoadingScreen, true);
    SceneManager::LoadScene("MainMenu");
}

void HexaParkingManager::OpenLevelSelect() {
    show(levelSelectPanel, true);
}

void HexaParkingManager::CloseLevelSelect() {
    show(levelSelectPanel, false);
}

void HexaParkingManager::DoubleRewardBtn() {
    if (!Platform::isNetworkReachable() || doubled_) return;
    GSF_AdsManager::ShowRewardedVideo(kRewardHexaDouble);
}

void HexaParkingManager::onDoubleRewardComplete() {
    Invoke([this] { RewardMethodForDoubleCoins(); }, 0.1);
}

void HexaParkingManager::RewardMethodForDoubleCoins() {
    if (!_saveData) return;
    Payouts::pay({Currency::Coins, kReward, "hexa_double", totalCoins.get()});
    // One doubling per win: the button has done its job.
    doubled_ = true;
    if (doubleRewardButton) doubleRewardButton->interactable = false;
}

void HexaParkingManager::SkipLevel() {
    if (!Platform::isNetworkReachable()) return;
    tappingEnabled = false;
    show(LoadingScreen, true);
    GSF_AdsManager::ShowRewardedVideo(kRewardHexaSkip);
    StartCoroutine(skipWait());
}

Sequence HexaParkingManager::skipWait() {
    // The facade reports only a video watched to the end; when none comes, the player gets the
    // level back instead of a loading screen that never closes.
    co_await WaitRealtime(2.0);
    if (rewardPending_ || completing_) co_return;
    show(LoadingScreen, false);
    tappingEnabled = true;
}

void HexaParkingManager::onRewardedVideoComplete() {
    rewardPending_ = true;
    Invoke([this] { RewardMethodForSkipLevel(); }, 0.1);
}

void HexaParkingManager::RewardMethodForSkipLevel() {
    if (levelNum == PlayerPrefHandler::UnlockedLevels()) PlayerPrefHandler::UnlockedLevels(levelNum + 1);
    PlayerPrefHandler::CurrentLevelIndex(levelNum + 1);
    RestartLevel();
}

void HexaParkingManager::ShowToast(Text* messageUi, const std::string& msg, Color textClr, float stayDuration) {
    ui::playToast(messageUi, msg, textClr, stayDuration);
}

}  // namespace cs
