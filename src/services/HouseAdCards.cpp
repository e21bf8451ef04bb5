// What the house ads look like: a dimmed screen under a bright card (a cross-promotion for one of
// the game's own modes, or a rewarded clip with its progress ring), and the banner strip at the
// bottom that the ad-safe-area panels leave room for.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/ModeRegistry.h"
#include "core/SaveData.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/UI.h"
#include "engine/Widgets.h"
#include "services/HouseAdService.h"

namespace cs {
namespace {

namespace pal = ui::palette;

struct Promo {
    std::string title;
    std::string tagline;
    Color tint;
    std::function<void(Transform*)> draw;
};

// The banner's share of the screen height, the same strip the ad-safe-area panels keep free.
constexpr float kBannerTop = 5.0f / 64.0f;
// The rewarded card's width and its running car's width in reference pixels, and the margin of the
// car's road on either side as a share of the card.
constexpr float kCardWidth = 920.0f;
constexpr float kRoadLeft = 0.06f;
constexpr float kRunnerWidth = 150.0f;

void artChallenge(Transform* art) {
    ui::fill(art, "Sky", {0, 0}, {1, 1}, pal::skyDeep, 36);
    ui::icon(art, "Trophy", "trophy", {0.5f, 0.55f}, {250, 250}, pal::accent);
    for (int i = 0; i < 3; ++i)
        ui::icon(art, "Star" + std::to_string(i), "star", {0.3f + 0.2f * static_cast<float>(i), 0.16f},
                 {90, 90}, Color::white());
}

void artStore(Transform* art) {
    ui::fill(art, "Sky", {0, 0}, {1, 1}, pal::skyDeep, 36);
    ui::icon(art, "Coin", "coin", {0.5f, 0.55f}, {250, 250}, Color::white());
    for (int i = 0; i < 3; ++i)
        ui::icon(art, "Star" + std::to_string(i), "star", {0.3f + 0.2f * static_cast<float>(i), 0.16f},
                 {90, 90}, Color::white());
}

// Only what the player can reach now and is not playing: a mode that is open (and, for one of the
// fuller menu only, in the menu this install chose), the challenge levels once the first is open.
bool reachable(const ModeEntry& m, SaveData* save, const std::string& playing) {
    if (!m.drawPromo || m.example || m.scene == playing || !save) return false;
    if (m.fullMenuOnly && PlayerPrefs::GetInt("ShowHexaMode", 0) != 1) return false;
    return ModeRegistry::isUnlocked(m, *save);
}

// Every reachable mode with a house ad of its own, in menu order, then the challenge levels; the
// store, which is always there, when nothing else is.
std::vector<Promo> promos() {
    std::vector<Promo> out;
    SaveData* save = SaveData::Instance.get();
    const std::string playing = SceneManager::activeSceneName();
    for (const ModeEntry& m : ModeRegistry::all())
        if (reachable(m, save, playing)) out.push_back({m.promoTitle, m.promoTagline, m.colour, m.drawPromo});
    if (save && (save->ParkingLevel > 10 || save->ParkingJamModeCompleted))
        out.push_back({"Challenge Levels", "Twenty hand-picked boards\nfor real parking pros", pal::stop, artChallenge});
    if (out.empty()) out.push_back({"The Store", "New looks and tyre trails\nfor every car", pal::accent, artStore});
    return out;
}

}  // namespace

int HouseAdService::promoCount() { return static_cast<int>(promos().size()); }

std::vector<std::string> HouseAdService::promoTitles() {
    std::vector<std::string> out;
    for (const Promo& p : promos()) out.push_back(p.title);
    return out;
}

void HouseAdService::ensureCanvas() {
    if (canvas_) return;
    GameObject* root = GameObject::Create("HouseAds");
    auto* canvas = root->AddComponent<Canvas>();
    canvas->sortingOrder = 900;  // above every scene's own UI
    root->AddComponent<RectTransform>()->stretch();
    SceneManager::DontDestroyOnLoad(root);
    canvas_ = root;
}

void HouseAdService::buildBanner() {
    ensureCanvas();
    if (!bannerRoot_) {
        Image* strip =
            ui::fill(canvas_->transform(), "HouseBanner", {0, 0}, {1, kBannerTop},
                     Color::rgb255((bannerRgb_ >> 16) & 0xFF, (bannerRgb_ >> 8) & 0xFF, bannerRgb_ & 0xFF));
        strip->raycastTarget = true;
        strip->blockTouches = true;  // a tap on the banner never reaches the board
        Transform* t = strip->transform();
        ui::box(t, "Tag", {0.07f, 0.5f}, {84, 56}, pal::accent, 14);
        ui::label(t, "TagText", "AD", {0.07f, 0.5f}, {84, 56}, 34, pal::ink);
        ui::box(t, "Sign", {0.18f, 0.5f}, {84, 84}, pal::go, 18);
        ui::label(t, "SignText", "P", {0.18f, 0.5f}, {84, 84}, 60, Color::white());
        ui::label(t, "Text", "LOT MANAGER: run a busy car park", {0.61f, 0.5f}, {700, 100}, 42,
                  Color::white());
        // Dimmed with the rest of the screen while a panel is open, like the menu's own strip.
        Image* shade = ui::fill(t, "PanelShade", {0, 0}, {1, 1}, pal::dim.withAlpha(0.0f));
        strip->gameObject()->AddComponent<ui::DimWhilePanelOpen>()->shade = shade;
        bannerRoot_ = strip->gameObject();
    }
    // The strip promotes the first thing a card could: reachable now, not being played.
    const std::vector<Promo> all = promos();
    const Promo& promo = all.front();
    std::string title = promo.title;
    for (char& ch : title) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    std::string line = promo.tagline.substr(0, promo.tagline.find('\n'));
    if (!line.empty() && line.back() == ':') line.pop_back();
    if (!line.empty()) line[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(line[0])));
    Transform* t = bannerRoot_->transform();
    if (Transform* text = t->Find("Text")) text->gameObject()->GetComponent<Text>()->text = title + ": " + line;
    if (Transform* sign = t->Find("SignText")) sign->gameObject()->GetComponent<Text>()->text = title.substr(0, 1);
    if (Transform* sign = t->Find("Sign")) sign->gameObject()->GetComponent<Image>()->color = promo.tint;
    bannerRoot_->SetActive(true);
}

void HouseAdService::buildCard() {
    ensureCanvas();
    if (cardRoot_) cardRoot_->Destroy();
    Image* dim =
        ui::fill(canvas_->transform(), "HouseAdCard", {0, 0}, {1, 1}, Color(0.04f, 0.07f, 0.12f, 0.86f));
    dim->raycastTarget = true;
    dim->blockTouches = true;
    Transform* d = dim->transform();
    cardRoot_ = dim->gameObject();

    const bool rewarded = card_.format == Format::Rewarded;
    const std::vector<Promo> all = promos();
    const Promo& promo = all[static_cast<std::size_t>(std::clamp(card_.promo, 0, static_cast<int>(all.size()) - 1))];
    Image* card = ui::card(d, "Card", {0.5f, 0.5f}, {kCardWidth, 1340}, Color::white(), 56, 16);
    Transform* c = card->transform();
    ui::box(c, "Tag", {0.12f, 0.945f}, {110, 60}, pal::accent, 16);
    ui::label(c, "TagText", "AD", {0.12f, 0.945f}, {110, 60}, 36, pal::ink);

    if (!rewarded) {
        RectTransform* art = ui::node(c, "Art", {0.07f, 0.44f}, {0.93f, 0.88f});
        promo.draw(art->transform());
        ui::label(c, "Title", promo.title, {0.5f, 0.36f}, {820, 110}, 84, pal::ink);
        ui::label(c, "Tagline", promo.tagline, {0.5f, 0.25f}, {820, 140}, 44, pal::inkSoft);
        ui::box(c, "Cta", {0.5f, 0.1f}, {620, 120}, promo.tint, 60);
        ui::label(c, "CtaText", "FIND IT IN THE MENU", {0.5f, 0.1f}, {580, 110}, 46, Color::white());
        status_.reset();
        ring_.reset();
        runner_.reset();
    } else {
        ui::label(c, "Title", "Watch to earn your reward", {0.5f, 0.85f}, {820, 110}, 62, pal::ink);
        RectTransform* road = ui::node(c, "Road", {kRoadLeft, 0.58f}, {1.0f - kRoadLeft, 0.74f});
        ui::fill(road->transform(), "Asphalt", {0, 0}, {1, 1}, pal::asphalt, 30);
        for (int i = 0; i < 6; ++i)
            ui::box(road->transform(), "Dash" + std::to_string(i),
                    {0.08f + 0.17f * static_cast<float>(i), 0.5f}, {70, 10}, pal::line);
        Image* car = ui::box(road->transform(), "Car", {0.0f, 0.5f}, {kRunnerWidth, 84}, pal::accent, 22);
        runner_ = car->gameObject()->GetComponent<RectTransform>();
        ui::box(c, "RingBack", {0.5f, 0.34f}, {340, 340}, pal::cardShade, 170);
        Image* ring = ui::box(c, "Ring", {0.5f, 0.34f}, {340, 340}, pal::go, 170);
        ring->fillMethod = FillMethod::Radial;
        ring->fillAmount = 0.0f;
        ring_ = ring;
        ui::box(c, "RingHole", {0.5f, 0.34f}, {270, 270}, Color::white(), 135);
        countdown_ = ui::label(c, "Seconds", "5", {0.5f, 0.34f}, {240, 160}, 110, pal::ink);
        status_ = ui::label(c, "Status", "Closing now forfeits the reward", {0.5f, 0.1f}, {820, 100}, 42,
                            pal::inkSoft);
    }

    ui::ButtonStyle closeStyle;
    closeStyle.face = pal::asphalt;
    closeStyle.shade = Color(0, 0, 0, 0.35f);
    closeStyle.textColor = Color::white();
    closeStyle.radius = 50;
    closeStyle.fontSize = 50;
    closeStyle.drop = 6;
    Button* close =
        ui::button(c, "Close", "", {0.9f, 0.945f}, {100, 100}, closeStyle, [this] { pressClose(); });
    close_ = close;
    closeLabel_ = ui::label(close->transform(), "Count", "", {0.5f, 0.5f}, {90, 90}, 50, Color::white());
    ui::icon(close->transform(), "Cross", "close", {0.5f, 0.5f}, {56, 56}, Color::white());
    if (!rewarded) countdown_ = closeLabel_;
    // Escape on a desktop is the close button (and does nothing while the countdown runs).
    dim->gameObject()->AddComponent<EscapeAction>()->presses = close;
    updateCard();
}

void HouseAdService::updateCard() {
    if (!cardRoot_ || !close_) return;
    const bool rewarded = card_.format == Format::Rewarded;
    GameObject* cross =
        close_->transform()->Find("Cross") ? close_->transform()->Find("Cross")->gameObject() : nullptr;
    if (!rewarded) {
        const float left = kInterstitialCloseDelay - card_.elapsed;
        const bool open = left <= 1e-4f;
        close_->interactable = open;
        if (closeLabel_) closeLabel_->text = open ? "" : std::to_string(static_cast<int>(std::ceil(left)));
        if (cross) cross->SetActive(open);
        return;
    }
    close_->interactable = true;
    if (cross) cross->SetActive(true);
    const float t = std::clamp(card_.elapsed / kRewardedDuration, 0.0f, 1.0f);
    if (ring_) ring_->fillAmount = t;
    if (countdown_)
        countdown_->text =
            card_.rewarded ? "OK"
                           : std::to_string(static_cast<int>(std::ceil(kRewardedDuration - card_.elapsed)));
    if (status_)
        status_->text =
            card_.rewarded ? "Reward earned! Close to collect" : "Closing now forfeits the reward";
    if (runner_) {
        // The car loops along the road, faster than the ring so the clip reads as moving; its
        // centre keeps half a car from either end, so it never leaves the road or the card.
        const float half = kRunnerWidth * 0.5f / (kCardWidth * (1.0f - 2.0f * kRoadLeft));
        const float x = half + std::fmod(card_.elapsed * 0.45f, 1.0f) * (1.0f - 2.0f * half);
        runner_->anchorMin.x = runner_->anchorMax.x = x;
    }
}

}  // namespace cs
