// The end of a parking-jam level: the boss-move check, the win and failure sequences, the revive
// offer, and the buttons of the completion, failure and pause panels.
#include <string>

#include "core/GSF_SaveLoad.h"
#include "core/GameManager.h"
#include "core/SaveData.h"
#include "engine/Physics.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/UI.h"
#include "frontend/DelayedCounter.h"
#include "frontend/Payouts.h"
#include "frontend/SnapshotCamera.h"
#include "parkingjam/MovingObstacles.h"
#include "parkingjam/ParkingJamLevel.h"
#include "parkingjam/SwipeManager.h"
#include "services/GSF_AdsManager.h"
#include "services/LMAnalytics.h"

namespace cs {

namespace {
// Unassigned references are skipped, so the sequences below can switch panels and buttons without
// testing each one.
void show(const Ref<GameObject>& o, bool on) {
    if (o) o->SetActive(on);
}
bool showing(const Ref<GameObject>& o) { return o && o->activeSelf(); }
}  // namespace

void SwipeManager::MovesCheckOnClearance() { movesCheck(); }

// Waits a second before the check, whereas a clearance is checked at once; the counters are read
// as they stand after that second.
void SwipeManager::MovesCheckOnHitting() { StartCoroutine(movesCheckLater()); }

Sequence SwipeManager::movesCheckLater() {
    co_await Wait(1.0);
    movesCheck();
}

// Offers a revive on a boss level once the moves are used up, no vehicle is on the road and some
// are still not parked. With 12 vehicles, 11 parked and totalMoves 0 the panel opens; with
// vehiclesOnRoad at 1 it does not. The test for an open panel keeps repeated checks from setting
// it up again.
void SwipeManager::movesCheck() {
    ParkingJamLevel* level = _parkingJamLevel ? _parkingJamLevel.get() : ParkingJamLevel::instance.get();
    if (!level || !level->isBossLevel || vehiclesOnRoad != 0 || level->flag || level->totalMoves > 0 ||
        level->vehiclesParked >= level->totalVehicles || showing(revivePenal))
        return;
    movesRanOut = true;
    show(revivePenal, true);
    show(challangeModePanel, false);
    show(snapshotOnHit, false);
    show(reviveForMovesBtn, true);
    show(reviveToResetBtn, false);
}

// Running out of moves outranks whatever was hit last. An empty result makes failSequence fall
// back to a random comment.
std::string SwipeManager::failCause() const {
    if (movesRanOut) return "OUT OF MOVES!";
    if (const GameObject* hit = lastWalker.get()) {
        if (hit->CompareTag("stream")) return "SPLASH! INTO THE WATER";
        if (hit->CompareTag("granny")) return "WATCH OUT FOR PEOPLE!";
        if (hit->CompareTag("train")) return "MIND THE TRAIN!";
    }
    return "";
}

// With isFail false and reviveUsed still clear, this only offers the revive and returns, leaving
// levelFailed alone. It sets reviveUsed, so a second such call goes on to the failure, as does a
// call with isFail true.
void SwipeManager::LevelFail(bool isFail) {
    if (!isFail && !reviveUsed) {
        reviveUsed = true;
        show(revivePenal, true);
        show(challangeModePanel, false);
        show(barrierTutorialPanel, false);
        show(hammerTutorialPanel, false);
        show(characterTutorialPanel, false);
        if (snapshotOnHit) {
            snapshotOnHit->SetActive(true);
            // The crash picture the snapshot camera has just rendered.
            if (auto* img = snapshotOnHit->GetComponent<Image>(); img && SnapshotCamera::active) {
                img->texture = SnapshotCamera::active;
                img->color = Color::white();
            }
        }
        // The panel is shared with movesCheck, which shows the other button, so each side has to
        // hide the one it does not want.
        show(reviveToResetBtn, true);
        show(reviveForMovesBtn, false);
        isRevive = true;
        return;
    }
    levelFailed = true;
    StartCoroutine(failSequence());
}

Sequence SwipeManager::failSequence() {
    Time::timeScale = 1.0f;
    if (Bg) Bg->Stop();
    if (TrainSound) TrainSound->Stop();
    if (FailSound) FailSound->Play();
    if (levelNum >= 200)
        if (TrainHurdle* train = FindObjectOfType<TrainHurdle>()) {
            if (auto* box = train->GetComponent<BoxCollider>()) box->setEnabled(false);
            train->Play();
        }
    show(challangeModePanel, false);
    const bool challenge = GameManager::Instance().isChallangeLevel;
    if (challenge)
        for (size_t i = 0; i < 3 && i < CarOutAudioScrArr.size(); ++i)
            if (CarOutAudioScrArr[i]) CarOutAudioScrArr[i]->setEnabled(false);

    co_await Wait(1.0);
    show(failPanel, true);
    show(revivePenal, false);
    showEmoji(failEmojiesArr);
    if (failCommentText) {
        // With no known cause and fewer than three comments, the text stays as it was.
        if (const std::string cause = failCause(); !cause.empty())
            failCommentText->text = cause;
        else if (failCommentsArr.size() >= 3)
            failCommentText->text = failCommentsArr[static_cast<size_t>(gameObject()->scene()->cosmeticRng.range(0, 3))];
    }
    if (failTotalCoins && _saveData) failTotalCoins->text = std::to_string(_saveData->Coins);

    // Handed boards are tested first, so one is reported under its origin even when the challenge
    // flag is set too, and no ad follows.
    if (handedBoard()) {
        LMAnalytics::NewProgressionEvent(LevelStatus::Fail, "pj_board_" + GameManager::Instance().handedBoard->origin, "", -1);
        show(challangeFailBtns, true);
    } else if (challenge) {
        LMAnalytics::NewProgressionEvent(
            LevelStatus::Fail, "pj_challangelevel_" + std::to_string(GameManager::Instance().CurrentChallangeLevel), "", -1);
        show(challangeFailBtns, true);
        co_await Wait(1.0);
        ShowAds();
    } else {
        show(levelFailButtons, true);
        show(onfailScreenSkipLevelButton, levelNum != 300);
        LMAnalytics::NewProgressionEvent(LevelStatus::Fail, "pj_level_" + std::to_string(levelNum), "", -1);
        co_await Wait(1.0);
        // LevelFail does not move ParkingLevel, so this tests the stored level itself: with a
        // JumpValue of 3, level 6 brings the interstitial and level 7 the banner. JumpValue is a
        // divisor and must not be 0. Without a save the banner branch is taken.
        if (_saveData && _saveData->ParkingLevel % JumpValue == 0) {
            ShowAds();
        } else {
            co_await Wait(0.1);
            ShowAdaptiveBanner();
        }
    }
}

// The stored level moves on at once, while winSequence is still waiting to show its panel, so
// later code has to allow for the advance. A win at 12 stores 13; a win at 300 marks the mode
// completed, sets lastLevelFlag and starts again at 1.
void SwipeManager::LevelComplete() {
    StartCoroutine(winSequence());
    if (regularLevel() && _saveData) {
        if (_saveData->ParkingLevel == 300) _saveData->ParkingJamModeCompleted = true;
        if (_saveData->ParkingLevel < 300) {
            _saveData->ParkingLevel += 1;
        } else {
            if (_saveData->ParkingLevel == 300) lastLevelFlag = true;
            _saveData->ParkingLevel = 1;
        }
    }
    // The save also carries the coins and score granted 2 s after the win.
    StartCoroutine([]() -> Sequence {
        // The lambda captures nothing, so the coroutine does not depend on the closure object,
        // which is gone once the statement ends.
        co_await WaitRealtime(2.4);
        GSF_SaveLoad::SaveProgress();
    }());
}

Sequence SwipeManager::winSequence() {
    Time::timeScale = 1.0f;
    if (Bg) Bg->Stop();
    if (TrainSound) TrainSound->Stop();
    if (WinSound) WinSound->Play();
    swipingEnabled = false;
    show(challangeModePanel, false);
    show(barrierTutorialPanel, false);
    show(hammerTutorialPanel, false);
    show(characterTutorialPanel, false);
    show(rewardedPanelForPowerUps, false);
    show(revivePenal, false);
    co_await Wait(2.0);
    // When the bonus countdown is offered its panel takes over, and this sequence ends without
    // calling completionPanelStep.
    if (bonusCountdownOffered()) {
        StartCountdownPanel();
        co_return;
    }
    completionPanelStep();
}

// Closes a win: totalVehicles is copied out before the level object is destroyed, because the
// payouts further down are worked out from it. Then handed boards, challenge boards and regular
// levels part ways, each with its own buttons and event; the first two return early.
void SwipeManager::completionPanelStep() {
    show(completePanel, true);
    ParkingJamLevel* level = _parkingJamLevel ? _parkingJamLevel.get() : ParkingJamLevel::instance.get();
    const int vehicles = level ? level->totalVehicles : 0;
    completedVehicles = vehicles;
    if (level) {
        if (level->envGO) level->envGO->Destroy();
        level->gameObject()->Destroy();
    }
    showEmoji(emojiesArr);
    if (commentText && commentsArr.size() >= 3)
        commentText->text = commentsArr[static_cast<size_t>(gameObject()->scene()->cosmeticRng.range(0, 3))];

    if (handedBoard()) {
        handedBoardComplete();
        return;
    }
    if (!regularLevel()) {
        const int n = GameManager::Instance().CurrentChallangeLevel;
        LMAnalytics::NewProgressionEvent(LevelStatus::Complete, "pj_challangelevel_" + std::to_string(n), "", -1);
        show(challangeCompleteBtns, true);
        grant(challengeReward(n), vehicles);
        // The cleared mark is kept per challenge number, so number 4 is stored under
        // ChallangeCleared4.
        PlayerPrefs::SetInt("ChallangeCleared" + std::to_string(n), 1);
        Invoke([this] { ShowAds(); }, 0.2);
        return;
    }
    const int advanced = _saveData ? _saveData->ParkingLevel : 1;
    if (advanced < 300) {
        show(levelCompleteBtns, true);
        show(gameCompleteBtns, false);
        LMAnalytics::NewProgressionEvent(LevelStatus::Complete, "pj_level_" + std::to_string(levelNum), "", -1);
    } else {
        show(levelCompleteBtns, false);
        show(gameCompleteBtns, true);
        LMAnalytics::NewProgressionEvent(LevelStatus::Complete, "pj_mode_" + std::to_string(levelNum), "", -1);
    }
    if (levelNum == 30 && _saveData && !_saveData->isLotManagementUnlocked) {
        show(newModePopup_stay, true);
        show(AdaptiveBannerPanel, false);
    }
    if (levelNum == 50 && _saveData && !_saveData->isHexaParkingUnlocked) {
        show(newModePopup_hexa, true);
        show(AdaptiveBannerPanel, false);
    }
    // Twelve vehicles pay 600 coins here, and grant adds 75 score for each, which makes 900.
    grant(50 * vehicles, vehicles);
    // Levels 30 and 50 end without an ad or banner, whether or not their popup came up.
    if (levelNum == 30 || levelNum == 50) return;
    // The manager is passed as a parameter, not captured: parameters are copied into the
    // coroutine, while captures would die with the temporary lambda before the first wait is over.
    StartCoroutine([](SwipeManager* self, int advancedLevel) -> Sequence {
        co_await Wait(0.2);
        // Taking 1 off undoes the advance made by LevelComplete: after a win at 6 the stored level
        // is 7, and 6 is what gets tested against JumpValue.
        if ((advancedLevel - 1) % self->JumpValue == 0) {
            self->ShowAds();
        } else {
            co_await Wait(0.1);
            self->ShowAdaptiveBanner();
        }
    }(this, advanced));
}

// Needs handedBoard to be set, as it is dereferenced without a test; completionPanelStep asks
// handedBoard() first. Seven swipes against an optimum of 5 read "SOLVED IN 7 MOVES - BEST 5", and
// an optimum of 0 leaves the comparison out.
void SwipeManager::handedBoardComplete() {
    const HandedBoard& b = *GameManager::Instance().handedBoard;
    LMAnalytics::NewProgressionEvent(LevelStatus::Complete, "pj_board_" + b.origin, "", -1);
    show(challangeCompleteBtns, true);
    // A handed board pays nothing (a board of one's own would be a coin press); the card says how
    // the swipes compare with the proven best instead.
    if (scoreText)
        if (Transform* reward = scoreText->transform()->parent()) reward->gameObject()->SetActive(false);
    if (commentText) {
        commentText->text = "SOLVED IN " + std::to_string(swipesMade) + (swipesMade == 1 ? " MOVE" : " MOVES");
        if (b.optimum > 0) commentText->text += " - BEST " + std::to_string(b.optimum);
    }
    if (b.onWon) b.onWon(swipesMade);
}

// The coin reward is chosen by the caller, but the score depends on the vehicle count alone.
// Without a save nothing is paid or shown.
void SwipeManager::grant(int reward, int vehicles) {
    if (!_saveData) return;
    _saveData->Score += 75 * vehicles;
    if (scoreText) {
        scoreText->text = std::to_string(reward);
        if (auto* c = scoreText->GetComponent<DelayedCounter>()) c->StartCounting(0, reward);
    }
    Payouts::pay({Currency::Coins, reward, "pj_level", totalCoins.get()});
}

void SwipeManager::showEmoji(std::vector<Ref<GameObject>>& list) {
    if (list.size() < 3) return;
    GameObject* e = list[static_cast<size_t>(gameObject()->scene()->cosmeticRng.range(0, 3))].get();
    if (!e) return;
    e->SetActive(true);
    Tweens::ShakeScale(e->transform(), 0.5f, 0.5f, 10);
}

void SwipeManager::ShowAds() { GSF_AdsManager::ShowInterstitial(0, "Gamplay"); }

// Callers get here after a delay, so the banner follows whichever panel is open by then; with
// neither open nothing is shown.
void SwipeManager::ShowAdaptiveBanner() {
    if (showing(completePanel)) show(AdaptiveBannerPanel, true);
    else if (showing(failPanel)) show(FailNativeBanner, true);
}

// Counted in real seconds, so a time scale of 0 set by PauseLevel does not hold up the reload.
Sequence SwipeManager::reloadAfter(double realSeconds) {
    co_await WaitRealtime(realSeconds);
    SceneManager::LoadScene(SceneManager::activeSceneName());
}

// Changes no level number itself, since LevelComplete has already advanced ParkingLevel.
void SwipeManager::NextLevel() {
    show(AdaptiveBannerPanel, false);
    show(LoadingScreen, true);
    StartCoroutine(reloadAfter(0.2));
}

void SwipeManager::RestartLevel() {
    show(LoadingScreen, true);
    StartCoroutine(reloadAfter(0.2));
}

// Takes back the advance so that the level just won is played again: 13 returns to 12. After a win
// at 300 the stored level is 1, so the first test fails and lastLevelFlag brings back 300. The
// save is written before the reload starts.
void SwipeManager::RestartLevelOnCompletePanl() {
    show(AdaptiveBannerPanel, false);
    if (regularLevel() && _saveData) {
        if (showing(completePanel) && _saveData->ParkingLevel > 1 && _saveData->ParkingLevel < 299)
            _saveData->ParkingLevel -= 1;
        else if (lastLevelFlag)
            _saveData->ParkingLevel = 300;
        GSF_SaveLoad::SaveProgress();
    }
    show(LoadingScreen, true);
    StartCoroutine(reloadAfter(0.2));
}

// Undoes the frozen time and muted audio of PauseLevel, which would otherwise carry over into the
// next scene.
void SwipeManager::Home() {
    Time::timeScale = 1.0f;
    AudioListener::pause = false;
    show(AdaptiveBannerPanel, false);
    show(LoadingScreen, true);
    std::string to = "MainMenu";
    if (auto& handed = GameManager::Instance().handedBoard) {
        // The return scene has to be copied before the reset, which destroys the board that holds
        // it.
        to = handed->returnScene;
        handed.reset();
    }
    SceneManager::LoadScene(to);
}

void SwipeManager::PauseLevel() {
    AudioListener::pause = true;
    show(pausePanel, true);
    // Handed boards are left out of the pause ad, as they are of the ads after a win or a failure.
    if (_saveData && _saveData->ParkingLevel % JumpValue == 0 && !handedBoard()) ShowAds();
    Time::timeScale = 0.0f;
}

void SwipeManager::ResumeLevel() {
    Time::timeScale = 1.0f;
    AudioListener::pause = false;
    show(pausePanel, false);
    Invoke([] { GSF_AdsManager::ShowBanner(); }, 0.1);
}

}  // namespace cs
