// The store's other screens headless: video offers with their remote counts, progress labels and
// payouts (videos credited through the ads facade as a watched video is), the free-cash dialog and
// the early unlock of the lot-management mode.
#include <gtest/gtest.h>

#include "engine/Platform.h"
#include "frontend/CoinsRewardOfferwall.h"
#include "frontend/MenuFixture.h"
#include "frontend/PurchasePanel.h"
#include "frontend/StoreManager.h"
#include "services/RemoteConfig.h"

namespace cs {
namespace {

using test::MenuFixture;

// Loading writes into SaveData::Instance, so a fresh record takes its place for the read and the
// live one is put back afterwards. The menu and the test then carry on with the same live object,
// and values that were never saved cannot pass for saved ones.
SaveData fromDisk() {
    std::shared_ptr<SaveData> live = SaveData::Instance;
    SaveData::Instance = std::make_shared<SaveData>();
    GSF_SaveLoad::LoadProgress();
    SaveData onDisk = *SaveData::Instance;
    SaveData::Instance = live;
    return onDisk;
}

class StoreScreens : public MenuFixture {
  protected:
    // Searches below MenuCanvas through its transform and gives null when there is no such child.
    // MenuCanvas itself must exist, so a menu has to be open first.
    GameObject* panel(const std::string& name) {
        Transform* t = find("MenuCanvas")->transform()->Find(name);
        return t ? t->gameObject() : nullptr;
    }
    // The two frames let the screen start up and fill its labels. Remote counts have to be in
    // place before this call, as the tests that use them do.
    StoreManager* openVideoStore() {
        GameObject* screen = panel("VideoStore");
        screen->SetActive(true);
        frames(2);
        return screen->GetComponent<StoreManager>();
    }
    // The position in the list is the offer's index: 0 to 2 pay coins, 3 to 5 pay cash.
    static std::vector<std::string> labels(StoreManager* sm) {
        std::vector<std::string> out;
        for (auto& t : sm->videoCounts) out.push_back(t->text);
        return out;
    }
    // Plays one video from start to finish: the first call notes which offer is being watched, the
    // second delivers the ad's result. kRewardStoreOffer routes that result to the store, and the
    // status decides whether it counts.
    static void watched(StoreManager* sm, int offer, const std::string& status = "success") {
        sm->WatchVideoForOffer(offer);
        GSF_AdsManager::EarnExtraCoins(status, "gained", kRewardStoreOffer);
    }
};

// The received counts are ordered as the three coin offers, then the three cash offers. They are
// ignored when manager is false.
struct RemoteCase {
    const char* what;
    bool manager;
    std::array<int, 6> received;
    std::vector<std::string> labels;
};

// GoogleTest finds this by its name and signature and prints the case's description instead of the
// raw bytes of the struct.
void PrintTo(const RemoteCase& c, std::ostream* os) {
    *os << c.what;
}

class StoreVideoCounts : public StoreScreens, public ::testing::WithParamInterface<RemoteCase> {};

TEST_P(StoreVideoCounts, LabelsShowProgressOverTheRemoteCount) {
    const RemoteCase& c = GetParam();
    seed([](SaveData&) {});
    openMenu();
    if (c.manager) {
        auto* rc = GameObject::Create("RemoteConfig")->AddComponent<AdsRemoteConfigManager>();
        // The static Instance is set by hand, before the store opens, because the labels are read
        // right after opening.
        AdsRemoteConfigManager::Instance = rc;
        rc->CoinOfferOne = c.received[0];
        rc->CoinOfferTwo = c.received[1];
        rc->CoinOfferThree = c.received[2];
        rc->CashOfferOne = c.received[3];
        rc->CashOfferTwo = c.received[4];
        rc->CashOfferThree = c.received[5];
    }
    StoreManager* sm = openVideoStore();
    EXPECT_EQ(labels(sm), c.labels) << c.what;
    EXPECT_GE(SaveData::Instance->rewardedInfo->rewardVideoCount.size(), 6u);
    // The file must hold exactly six entries, so opening the store has already saved the list it
    // filled in.
    EXPECT_EQ(fromDisk().rewardedInfo->rewardVideoCount.size(), 6u) << c.what;
    // Instance is static and outlives the test. Left set, it would reach later tests that expect
    // no manager.
    AdsRemoteConfigManager::Instance.reset();
}

// The fallback counts are 3, 5 and 7 in both groups, used without a manager and for any received
// count that is not positive. In the last case 1 and 9 are taken as they are, while -3 falls back
// to 7.
INSTANTIATE_TEST_SUITE_P(
    Table, StoreVideoCounts,
    ::testing::Values(
        RemoteCase{"no manager", false, {}, {"0/3", "0/5", "0/7", "0/3", "0/5", "0/7"}},
        RemoteCase{"nothing received", true, {0, 0, 0, 0, 0, 0}, {"0/3", "0/5", "0/7", "0/3", "0/5", "0/7"}},
        RemoteCase{
            "received values", true, {2, 4, 6, 1, 9, -3}, {"0/2", "0/4", "0/6", "0/1", "0/9", "0/7"}}));

// FREE COINS paid: the menu's counters behind the store screen show it at once, not after a
// restart; so does a purchase that spends coins.
TEST_F(StoreScreens, TheMenuCountersFollowAStorePayoutAndAPurchase) {
    seed([](SaveData& s) { s.Coins = 600; });
    GSF_MainMenu* m = openMenu();
    ASSERT_EQ(m->availableCoins->text, "600");
    StoreManager* sm = openVideoStore();
    // Without a manager offer 0 needs three videos and then pays 15000, so 600 becomes 15600. The
    // menu's label must change although the store screen lies over it.
    for (int i = 0; i < 3; ++i) watched(sm, 0);
    EXPECT_EQ(SaveData::Instance->Coins, 15600);
    EXPECT_EQ(m->availableCoins->text, "15600");
    m->PowerUpWithCoinsReward(3);  // 1500 coins
    EXPECT_EQ(sm->CoinsText->text, "14100");
    EXPECT_EQ(m->availableCoins->text, "14100");
}

TEST_F(StoreScreens, SeventhVideoOfTheThirdOfferPaysAndStartsOver) {
    seed([](SaveData& s) { s.Coins = 100; });
    openMenu();
    StoreManager* sm = openVideoStore();
    // Six of the seven videos move the label and the saved progress but pay nothing and raise no
    // pop-up.
    for (int i = 1; i <= 6; ++i) watched(sm, 2);
    EXPECT_EQ(sm->videoCounts[2]->text, "6/7");
    EXPECT_EQ(SaveData::Instance->Coins, 100);
    EXPECT_FALSE(sm->SuccessPopUp->activeSelf());
    EXPECT_EQ(fromDisk().rewardedInfo->rewardVideoCount[2], 6);

    // The seventh video pays 40000 and sets the progress back to 0, in memory and in the file, so
    // the next round starts from the beginning.
    watched(sm, 2);
    EXPECT_EQ(SaveData::Instance->Coins, 100 + 40000);
    EXPECT_EQ(sm->videoCounts[2]->text, "0/7");
    EXPECT_TRUE(sm->SuccessPopUp->activeSelf());
    EXPECT_EQ(sm->CoinsText->text, "40100");
    const SaveData disk = fromDisk();
    EXPECT_EQ(disk.Coins, 40100);
    EXPECT_EQ(disk.rewardedInfo->rewardVideoCount[2], 0);
    // Other offers keep their own progress.
    EXPECT_EQ(sm->videoCounts[0]->text, "0/3");
}

TEST_F(StoreScreens, RemoteCountOfTwoMakesOfferTwoPayAfterTwoVideos) {
    seed([](SaveData&) {});
    openMenu();
    auto* rc = GameObject::Create("RemoteConfig")->AddComponent<AdsRemoteConfigManager>();
    AdsRemoteConfigManager::Instance = rc;
    // Offer index 1 would need five videos by default; with a received count of 2, the second
    // video already pays 25000.
    rc->CoinOfferTwo = 2;
    StoreManager* sm = openVideoStore();
    watched(sm, 1);
    EXPECT_EQ(SaveData::Instance->Coins, 0);
    watched(sm, 1);
    EXPECT_EQ(SaveData::Instance->Coins, 25000);
    EXPECT_EQ(sm->videoCounts[1]->text, "0/2");
    AdsRemoteConfigManager::Instance.reset();
}

TEST_F(StoreScreens, CashOffersPayCashAndOnlyAWatchedVideoCounts) {
    seed([](SaveData& s) { s.Cash = 10; });
    openMenu();
    StoreManager* sm = openVideoStore();
    // The status must be exactly "success". Another word that merely begins alike leaves the
    // progress at 0, just as a failure does.
    watched(sm, 3, "fail");
    watched(sm, 3, "succeeded");
    EXPECT_EQ(sm->videoCounts[3]->text, "0/3");
    for (int i = 0; i < 3; ++i) watched(sm, 3);
    EXPECT_EQ(SaveData::Instance->Cash, 10 + 400);
    EXPECT_EQ(SaveData::Instance->Coins, 0);
    EXPECT_EQ(sm->CashText->text, "410");
}

TEST_F(StoreScreens, ShortProgressListGetsSixMoreAndKeepsWhatWasWatched) {
    // Three entries are too few, so six zeros are appended instead of the list being filled up to
    // six, which makes nine. The first three keep their places: 2 still counts, so one more video
    // completes offer 0, and -4 is shown as 0.
    seed([](SaveData& s) { s.rewardedInfo->rewardVideoCount = {2, 1, -4}; });
    openMenu();
    StoreManager* sm = openVideoStore();
    EXPECT_EQ(SaveData::Instance->rewardedInfo->rewardVideoCount.size(), 9u);
    EXPECT_EQ(labels(sm), (std::vector<std::string>{"2/3", "1/5", "0/7", "0/3", "0/5", "0/7"}));
    watched(sm, 0);
    EXPECT_EQ(SaveData::Instance->Coins, 15000);
}

TEST_F(StoreScreens, OfferButtonPicksTheOfferTheWatchedVideoCredits) {
    seed([](SaveData&) {});
    openMenu();
    StoreManager* sm = openVideoStore();
    tapOn(sm->rewardedProps[4].rewardedBtn.get());
    EXPECT_EQ(sm->rewardBtnIndex, 4);
    // The result is delivered directly, because watched() would choose an offer again and hide a
    // button that had picked the wrong one.
    GSF_AdsManager::EarnExtraCoins("success", "gained", kRewardStoreOffer);
    EXPECT_EQ(sm->videoCounts[4]->text, "1/5");
    EXPECT_EQ(sm->videoCounts[0]->text, "0/3");
}

struct UnlockCase {
    int cash;
    bool unlocks;
};

class StoreEarlyUnlock : public StoreScreens, public ::testing::WithParamInterface<UnlockCase> {};

TEST_P(StoreEarlyUnlock, FiveThousandCashOpensTheLotAndKeepsItOpen) {
    const UnlockCase c = GetParam();
    seed([&c](SaveData& s) { s.Cash = c.cash; });
    GSF_MainMenu* m = openMenu();
    // A tap on the locked card offers the early unlock.
    tapOn(m->modeButton("lot", false)->transform()->parent()->gameObject()->GetComponent<Image>());
    frames(1);
    GameObject* root = panel("PurchasePanel");
    ASSERT_TRUE(root->activeSelf());
    auto* pp = root->GetComponent<PurchasePanel>();
    // Despite its name this call spends Cash: 5000 on success and nothing on refusal.
    pp->UnlockwithCoins();
    frames(1);
    EXPECT_EQ(SaveData::Instance->Cash, c.unlocks ? c.cash - 5000 : c.cash);
    EXPECT_EQ(m->modeButton("lot", false)->interactable, c.unlocks);
    EXPECT_EQ(lockShown(m->modeButton("lot", false)), !c.unlocks);
    EXPECT_EQ(pp->CongratsPanel->activeSelf(), c.unlocks);
    EXPECT_EQ(pp->NoCoinsAvail->activeSelf(), !c.unlocks);
    // The refusal message takes itself down within about two seconds. In the paying cases it was
    // never shown, so the check holds there too.
    runSeconds(2.1);
    EXPECT_FALSE(pp->NoCoinsAvail->activeSelf());
    EXPECT_EQ(fromDisk().isLotManagementUnlocked, c.unlocks);

    // The next menu start keeps the mode open without charging again.
    SceneManager::LoadSceneNow("MainMenu");
    runSeconds(1.5);
    // The reload built a new menu, so it is fetched again instead of using m, which belongs to the
    // scene before.
    EXPECT_EQ(menu()->modeButton("lot", false)->interactable, c.unlocks);
    EXPECT_EQ(SaveData::Instance->Cash, c.unlocks ? c.cash - 5000 : c.cash);
}

// The cases sit on the limit: exactly 5000 leaves 0, 4999 is refused unchanged, and 7200 leaves
// 2200.
INSTANTIATE_TEST_SUITE_P(Table, StoreEarlyUnlock,
                         ::testing::Values(UnlockCase{5000, true}, UnlockCase{4999, false},
                                           UnlockCase{7200, true}));

TEST_F(StoreScreens, FreeCashDialogPaysOnceWithItsTextAndRetiresItsButton) {
    seed([](SaveData& s) { s.Cash = 30; });
    GSF_MainMenu* m = openMenu();
    GameObject* gift = find("FreeCash");
    ASSERT_NE(gift, nullptr);
    tapOn(gift->GetComponent<Button>());
    frames(1);
    GameObject* dialog = panel("OfferWallDialog");
    // The component sits on its own object beside the dialog, so it can be reached whether the
    // dialog is open or closed.
    auto* ow = panel("CoinsRewardOfferwall")->GetComponent<CoinsRewardOfferwall>();
    ASSERT_TRUE(dialog->activeSelf());
    EXPECT_TRUE(ow->watchAdButton->interactable);
    // The button's first child is its "not available" mark, shown when no video can be watched and
    // hidden here.
    EXPECT_FALSE(ow->watchAdButton->gameObject()->child(0)->gameObject()->activeSelf());

    // kRewardOfferwall sends the result to this dialog instead of the store offers. It pays 1000,
    // so 30 becomes 1030 in the record, the file and the menu label alike.
    GSF_AdsManager::EarnExtraCoins("success", "gained", kRewardOfferwall);
    frames(1);
    EXPECT_FALSE(dialog->activeSelf());
    EXPECT_FALSE(ow->watchAdButton->interactable);
    EXPECT_EQ(SaveData::Instance->Cash, 1030);
    EXPECT_EQ(fromDisk().Cash, 1030);
    EXPECT_EQ(m->availableCash->text, "1030");
    EXPECT_EQ(ow->rewardText->text, "Congrats! You have got 1000 Cash.");
    EXPECT_TRUE(ow->rewardedPanel->activeSelf());
    EXPECT_FALSE(gift->activeSelf());

    // The flag is set by hand and the completion called directly, to reach the other wording
    // without a second ad result. Only the text is checked here.
    ow->isTwoXreward = true;
    ow->RewardedVideoCompleted();
    EXPECT_EQ(ow->rewardText->text, "Congrats! You have got 2X Reward");
}

TEST_F(StoreScreens, ClosedDialogShowsItsButtonAsNotAvailable) {
    seed([](SaveData&) {});
    openMenu();
    auto* ow = panel("CoinsRewardOfferwall")->GetComponent<CoinsRewardOfferwall>();
    // Opening first makes sure that the closed state comes from the second call and is not just
    // how the dialog started. No frame runs, so both take effect within the call.
    ow->HandleDialogue(true);
    ow->HandleDialogue(false);
    EXPECT_FALSE(ow->OfferWallDialog->activeSelf());
    EXPECT_FALSE(ow->watchAdButton->interactable);
    EXPECT_TRUE(ow->watchAdButton->gameObject()->child(0)->gameObject()->activeSelf());
}

}  // namespace
}  // namespace cs
