/*
 * A complete small game mode: a scene with one car, a controller that turns a tap on it into
 * coins, and the ModeEntry through which the scene gets registered. buildTapCarScene creates the
 * objects and gives the controller its references. In each frame the controller handles the pause
 * keys, then casts new touches against the car's collider until won_ is set. Winning pays, reports
 * to analytics and opens the panel, whose button leads back to MainMenu.
 */
#include "tapcar/TapCarMode.h"

#include "core/GameManager.h"
#include "core/SaveData.h"
#include "engine/Input.h"
#include "engine/KeepScreenAwake.h"
#include "engine/Physics.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "frontend/Payouts.h"
#include "frontend/ScreenFader.h"
#include "frontend/ScreenKit.h"
#include "frontend/VehicleLooks.h"
#include "services/LMAnalytics.h"

namespace cs {
namespace {

namespace pal = ui::palette;
// The win panel's title and the card's blurb spell out the ten as plain text, so a new amount has
// to be changed there too.
constexpr int kWinCoins = 10;
// Starts with the analyticsPrefix given in tapCarMode(); the two have to change together.
const char* const kLevel = "tc_level_1";

class TapCarController : public Component {
  public:
    // The pause panel's resume handler captures nothing and finds the controller through this.
    static inline Ref<TapCarController> instance;
    Ref<Camera> camera;
    Ref<GameObject> car, winPanel, pausePanel;
    Ref<Text> coins;

    void Awake() override {
        // `--scene TapCar` opens the mode without the splash.
        EnsureSessionInitialized();
        if (!instance) instance = this;
    }
    void Start() override {
        if (ScreenFader* f = ScreenFader::Instance.get()) f->FadeOut(0.6f, {}, true);
        LMAnalytics::NewProgressionEvent(LevelStatus::Start, kLevel, "", -1);
    }
    void Update() override {
        // Stands before the early return, so it runs after the win too, then with false for !won_.
        kit::pauseKeys(pausePanel, !won_, [this] { pause(true); }, [this] { pause(false); });
        if (won_ || !camera) return;
        for (const Touch& t : Input::touches()) {
            // A touch counts in the frame it begins, so holding or dragging onto the car does
            // nothing, and a press on a button does not reach the car behind it.
            if (t.phase != TouchPhase::Began || t.overUI) continue;
            const Ray ray = camera->ScreenPointToRay(t.position);
            RaycastHit hit;
            if (Physics::Raycast(ray.origin, ray.direction, &hit) && hit.collider &&
                hit.collider->gameObject() == car.get())
                win();
        }
    }
    void win() {
        won_ = true;
        // The car drives off, then the panel says what it paid.
        if (car) Tweens::Move(car->transform(), car->transform()->position() + glm::vec3(0, 0, 14), 0.6f);
        Payouts::pay({Currency::Coins, kWinCoins, "tapcar_win", coins.get()});
        LMAnalytics::NewProgressionEvent(LevelStatus::Complete, kLevel, "", -1);
        // The delay equals the 0.6 s of the car's move, so the panel opens as the car arrives.
        Invoke([this] { if (winPanel) winPanel->SetActive(true); }, 0.6);
    }
    void pause(bool on) {
        Time::timeScale = on ? 0.0f : 1.0f;
        if (pausePanel) pausePanel->SetActive(on);
    }
    void home() {
        // timeScale is global: leaving from the pause panel without this would carry the 0 into
        // the menu.
        Time::timeScale = 1.0f;
        SceneManager::LoadScene("MainMenu");
    }

  private:
    bool won_ = false;
};

void buildTapCarScene(Scene&) {
    kit::sun({55.0f, -30.0f, 0.0f});
    Camera* cam = kit::mainCamera("Main Camera", {0.0f, 22.0f, -14.0f}, {58.0f, 0.0f, 0.0f}, 30.0f, pal::sky);
    kit::ground({60.0f, 60.0f}, pal::asphalt, 0.0f);

    // The one car: a board vehicle's look, a collider to tap, tagged for the UI dump.
    GameObject* car = GameObject::Create("Car");
    car->tag = "TapCar";
    VehicleTemplate look;
    look.name = "car";
    look.kind = "car";
    buildVehicleLook(car->transform(), look, 0);
    auto* box = car->AddComponent<BoxCollider>();
    box->setSize({kVehicleWidth, 1.4f, vehicleLength(2)});
    // Half the height of 1.4, so the box reaches from 0 to 1.4 above the car's origin.
    box->setCenter({0.0f, 0.7f, 0.0f});

    GameObject* ctrlGo = GameObject::Create("TapCarController");
    auto* ctrl = ctrlGo->AddComponent<TapCarController>();
    ctrlGo->AddComponent<KeepScreenAwake>();
    ctrl->camera = cam;
    ctrl->car = car;

    GameObject* canvas = ui::canvasRoot("TapCarCanvas");
    Transform* c = canvas->transform();
    ui::label(c, "Hint", "Tap the car", {0.5f, 0.8f}, {900, 120}, 80, Color::white());
    ctrl->coins = kit::coinChip(c, "Coins", {0.5f, 0.93f});
    ctrl->coins->text = std::to_string(SaveData::Instance ? SaveData::Instance->Coins : 0);

    GameObject* win = kit::modal(c, "WinPanel");
    Image* card = ui::card(win->transform(), "Card", {0.5f, 0.5f}, {820, 600});
    ui::label(card->transform(), "Title", "+10 COINS", {0.5f, 0.7f}, {760, 120}, 86, pal::ink);
    Button* home = ui::button(card->transform(), "HomeButton", "HOME", {0.5f, 0.28f}, {500, 140},
                              kit::style(pal::go, pal::goDark), kit::call(*ctrl, &TapCarController::home));
    kit::escapePresses(win, home);
    ctrl->winPanel = win;
    // The controller exists before the canvas is built because the buttons here and on the win
    // panel bind to it.
    ctrl->pausePanel = kit::pausePanel(c, {[] { if (TapCarController* t = TapCarController::instance.get()) t->pause(false); },
                                           {}, kit::call(*ctrl, &TapCarController::home)});
}

}  // namespace

ModeEntry tapCarMode() {
    ModeEntry e;
    e.id = "tapcar";
    e.scene = "TapCar";
    e.cardName = "TapCarCard";
    e.title = "TAP THE CAR";
    e.blurb = "One tap, ten coins";
    e.colour = pal::skyDeep;
    e.drawCard = [](Transform* tile) { ui::icon(tile, "Coin", "coin", {0.5f, 0.5f}, {110, 110}, Color::white()); };
    e.example = true;
    // The same tag that buildTapCarScene puts on the car.
    e.worldTags = {"TapCar"};
    e.analyticsPrefix = "tc_level_";
    // The name must equal e.scene above.
    e.registerScenes = [] { SceneManager::Register("TapCar", buildTapCarScene); };
    return e;
}

}  // namespace cs
