/*
 * Builds the whole parking-jam scene in code, from a process-wide store of templates and level
 * records. The store is filled from two JSON files on first use, or beforehand by an override, and
 * the build then reads it. The build creates the camera, then the controller with its sounds and
 * pictures, then an inactive level object whose builder receives prefabs made from the templates.
 * The panels follow, and the rewarded-video parts come after them because they look up widgets
 * that the panels have stored on the controller. An autoplayer is added last when the options ask
 * for one.
 */
#include "scenes/ParkingJamScene.h"

#include <array>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/KeepScreenAwake.h"
#include "engine/Log.h"
#include "engine/Particles.h"
#include "engine/Render.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "frontend/ScreenKit.h"
#include "parkingjam/Autoplayer.h"
#include "parkingjam/EnvironmentPatch.h"
#include "parkingjam/GenerateLevel.h"
#include "parkingjam/HazardModels.h"
#include "parkingjam/Hint.h"
#include "parkingjam/ParkingJamLevel.h"
#include "parkingjam/PowerUps.h"
#include "parkingjam/SwipeManager.h"
#include "parkingjam/Tutorial.h"
#include "parkingjam/VehicleModels.h"
#include "parkingjam/data/ContentCheck.h"
#include "parkingjam/data/LevelData.h"
#include "parkingjam/data/Templates.h"
#include "core/AppOptions.h"

namespace cs {

namespace {

// The content is read once per process; every level reload reuses it.
struct Content {
    bool loaded = false;
    Templates templates;
    std::vector<LevelData> levels;
    // Matched to levels by index, so the reason at position 3 belongs to record 3.
    std::vector<std::string> problems;  // per record: why it cannot be played, or empty
};

// The one shared instance, created on the first call and kept until the process ends. The setter
// and the reset change it in place, so its address stays the same.
Content& contentStore() {
    static Content c;
    return c;
}

// Returns the store, filling it on the first call. The loaded flag is set before any reading, so a
// failed read is logged once and not tried again on every scene reload; only
// resetParkingJamContent clears it. Each file has its own try block, so a broken templates file
// does not keep the levels from being read.
const Content& content() {
    Content& c = contentStore();
    if (c.loaded) return c;
    c.loaded = true;
    try {
        c.templates = loadTemplates(Resources::path("parkingjam/templates.json"));
    } catch (const std::exception& e) {
        Debug::LogError(std::string("Parking-jam templates: ") + e.what());
    }
    try {
        c.levels = loadLevelPack(Resources::path("parkingjam/levels.json"));
    } catch (const std::exception& e) {
        Debug::LogError(std::string("Parking-jam levels: ") + e.what());
    }
    // Content that parses but cannot be played is refused here, record by record, so a bad board
    // stops its own build with the reason instead of hanging the game.
    for (const std::string& line : checkTemplates(c.templates, Resources::path("parkingjam/templates.json")))
        Debug::LogError("Parking-jam templates: " + line);
    // The level check takes the templates as input, so it has to come after they are loaded.
    c.problems = checkLevelPack(c.levels, c.templates, Resources::path("parkingjam/levels.json"));
    for (const std::string& why : c.problems)
        if (!why.empty()) Debug::LogError("Parking-jam levels: " + why);
    return c;
}

// A body texture for the challenge vehicles: a base colour with a bold stripe.
std::shared_ptr<Texture> stripedTexture(Color base, Color stripe) {
    // Rows 13 to 18 carry the stripe: 13 base rows, 6 striped, 13 base, which centres it in the
    // 32. The texture is marked changed once, after the last pixel is written.
    auto tex = std::make_shared<Texture>(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) tex->setPixel(x, y, (y >= 13 && y <= 18) ? stripe : base);
    tex->markChanged();
    return tex;
}

// The challenge panel's pictures: a vehicle badge with a cross or a star.
std::shared_ptr<Texture> badgeTexture(Color body, Color mark, bool cross) {
    constexpr int N = 64;
    auto tex = std::make_shared<Texture>(N, N);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            // The half-pixel shift measures from pixel centres, so x runs from -31.5 at column 0
            // to 31.5 at column 63 and the picture is symmetric.
            const float dx = x - N / 2 + 0.5f, dy = y - N / 2 + 0.5f;
            // A disc of radius 30, which leaves a thin clear margin. Column 0 is already outside,
            // since 31.5 squared is 992.25 and the limit is 900.
            const bool inside = dx * dx + dy * dy < (N / 2 - 2) * (N / 2 - 2);
            // The cross is two bars, each 12 pixels wide and 40 long. The other mark is a diamond:
            // the pixel at (8.5, 8.5) adds up to 17 and is in, while (9.5, 8.5) adds up to 18 and
            // is out.
            const bool markPx = cross ? ((std::abs(dx) < 6 && std::abs(dy) < 20) || (std::abs(dy) < 6 && std::abs(dx) < 20))
                                      : (std::abs(dx) + std::abs(dy) < 18);
            tex->setPixel(x, y, !inside ? Color::clear() : markPx ? mark : body);
        }
    tex->markChanged();
    return tex;
}

// Each source gets its own child object under parent. An empty clip name leaves the source without
// a clip, for sources that are given their sound later.
AudioSource* audioSource(Transform* parent, const std::string& name, const std::string& clip, bool loop = false,
                         float volume = 1.0f) {
    GameObject* g = GameObject::Create(name, parent);
    auto* a = g->AddComponent<AudioSource>();
    a->clip = clip.empty() ? nullptr : AudioClips::get(clip);
    a->loop = loop;
    a->volume = volume;
    return a;
}

}  // namespace

// Marking the store as loaded makes content() return these values instead of reading the files.
// Call it before the scene is built, because a build takes its prefabs and records from the store
// as it runs.
void setParkingJamContent(Templates templates, std::vector<LevelData> levels) {
    Content& c = contentStore();
    c.loaded = true;
    c.templates = std::move(templates);
    c.levels = std::move(levels);
}

// A fresh Content has loaded set to false, which is what sends the next content() call back to the
// files.
void resetParkingJamContent() { contentStore() = Content{}; }

void registerParkingJamScene() { SceneManager::Register("ParkingJam", buildParkingJamScene); }

void buildParkingJamScene(Scene&) {
    const Content& c = content();
    // Stays in scope until the function returns, so it spans every object and component created
    // below.
    AwakeBatch batch;

    // Light and camera. Child 0 of the camera is the celebration effect.
    kit::sun({55.0f, -30.0f, 0.0f});
    Camera* cam = kit::mainCamera("Main Camera", {0.0f, 98.5f, -57.0f}, {60.0f, 0.0f, 0.0f}, 16.0f,
                                  Color::rgb255(0x8E, 0xD1, 0xF5));
    GameObject* camGo = cam->gameObject();
    camGo->AddComponent<CameraSetting>();
    // Added switched off, so the camera rests until something enables the shake.
    camGo->AddComponent<CameraShake>()->setEnabled(false);
    // A camera child created ahead of this call would take index 0 from the effect, so add new
    // ones after it.
    GameObject* confetti = kit::confetti(cam, {0.0f, 6.0f, 40.0f});

    // The controller.
    GameObject* ctrl = GameObject::Create("SwipeManager");
    auto* sm = ctrl->AddComponent<SwipeManager>();
    ctrl->AddComponent<KeepScreenAwake>();
    sm->levelCam = camGo;
    sm->confettiParticles = confetti;

    // Sounds: the controller's own and the vehicles' two pools.
    GameObject* audio = GameObject::Create("Audio", ctrl->transform());
    Transform* at = audio->transform();
    sm->WinSound = audioSource(at, "WinSound", "win");
    sm->FailSound = audioSource(at, "FailSound", "fail");
    // The music source loops at half volume but starts with no clip.
    sm->Bg = audioSource(at, "Bg", "", true, 0.5f);
    sm->TrainSound = audioSource(at, "TrainSound", "horn");
    sm->CrusherSound = audioSource(at, "CrusherSound", "hit");
    sm->hammerObj = makeHammerTemplate();
    sm->crusherVehicle = makeCrusherTemplate();
    // Eight clipless sources form the one-shot pool. The six engine sources below differ: they
    // loop, are quieter and have their clip from the start.
    for (int i = 0; i < 8; ++i) sm->audioSrcArr.emplace_back(audioSource(at, "OneShot " + std::to_string(i), ""));
    for (int i = 0; i < 6; ++i)
        sm->engineSrcArr.emplace_back(audioSource(at, "Engine " + std::to_string(i), "engine", true, 0.35f));
    sm->hitSound = AudioClips::get("hit");
    sm->parkSound = AudioClips::get("coin");
    sm->skidSound = AudioClips::get("horn");
    sm->waterSplash = AudioClips::get("splash");

    // Challenge body textures and the challenge panel's pictures: the same on every board, so they
    // are drawn and uploaded once and shared read-only, as the mesh builders' meshes are.
    static const std::array<std::shared_ptr<Texture>, 7> pictures = {
        stripedTexture(Color::white(), Color::rgb255(230, 50, 50)),
        stripedTexture(Color::white(), Color::rgb255(40, 90, 220)),
        stripedTexture(Color::rgb255(255, 214, 40), Color::rgb255(230, 50, 50)),
        stripedTexture(Color::rgb255(255, 214, 40), Color::rgb255(40, 90, 220)),
        badgeTexture(Color::white(), Color::rgb255(230, 50, 50), true),
        badgeTexture(Color::rgb255(40, 90, 220), Color::white(), false),
        badgeTexture(Color::rgb255(30, 40, 70), Color::rgb255(255, 214, 40), false),
    };
    // These indices follow the order of the list above, stripes at 0 to 3 and badges at 4 to 6. A
    // picture inserted in the middle would shift the ones after it.
    sm->carOut_white = pictures[0];
    sm->carOutD1_white = pictures[1];
    sm->carOut_yellow = pictures[2];
    sm->carOutD1_yellow = pictures[3];
    sm->ambulance1Sprite = pictures[4];
    sm->policeSprite = pictures[5];
    sm->ambulance2Sprite = pictures[6];

    // The level object: level state, containers and the builder, inactive until the start-up.
    GameObject* levelGo = GameObject::Create("GamePlay");
    // Switched off before any component or child is added, so the level is assembled and wired
    // while inactive.
    levelGo->SetActive(false);
    auto* level = levelGo->AddComponent<ParkingJamLevel>();
    GameObject* vehicles = GameObject::Create("Vehicles", levelGo->transform());
    GameObject* hurdles = GameObject::Create("Hurdles", levelGo->transform());
    GameObject* characters = GameObject::Create("Characters", levelGo->transform());
    level->vehiclesContainer = vehicles;
    level->hurldesParentObj = hurdles;
    GameObject* builderGo = GameObject::Create("LevelBuilder", levelGo->transform());
    auto* gen = builderGo->AddComponent<GenerateLevel>();
    gen->levelNum = 0;  // record 0 is a regular level, so play follows ParkingLevel
    gen->vehiclesContainerGO = vehicles;
    gen->hurdlesContainerGO = hurdles;
    gen->charactersContainerGO = characters;
    // A function rather than a ready object: a tutorial and its hand pointer are made only when it
    // is called, under the parent it is given. It captures nothing, so it can outlive this build.
    gen->tutorialPrefab = [](Transform* parent) {
        GameObject* t = GameObject::Create("Tutorial", parent);
        t->AddComponent<Tutorial>()->handPointerPrefab = makeHandPointerTemplate();
        return t;
    };
    // Prefabs are pushed in template order, so template 2 ends up at index 2 of its array. Leaving
    // one out would move all later ones down.
    for (const auto& v : c.templates.vehicles) gen->vehiclePrefabsArr.push_back(makeVehicleTemplate(v));
    for (const auto& h : c.templates.hurdles) gen->hurdlesPrefabsArr.push_back(makeHurdleTemplate(h));
    for (const auto& ch : c.templates.characters)
        gen->characterPrefabsArr.push_back(makeCharacterTemplate(ch));
    // Patch prefab, camera placement and field of view are parallel arrays; push all three for
    // each patch to keep their indices in step.
    for (const auto& p : c.templates.patches) {
        gen->patchPrefabsArr.push_back(makePatchTemplate(p));
        gen->camTransformsArr.push_back(p.camera);
        gen->camFieldOfViewArr.push_back(p.fieldOfView);
    }
    gen->scrLevelsArr = c.levels;
    // Goes to the builder together with the records, index for index, so that it can tell which
    // boards were refused and why.
    gen->recordProblems = c.problems;
    // A pointer into the shared store, which outlives the scene. Replacing or resetting the
    // content changes what it shows, so do that between builds.
    gen->boardTemplates = &c.templates;
    ctrl->AddComponent<HintController>();
    sm->gameplayScene = levelGo;

    // This order matters: the rewards step reads the panels and buttons that the first call puts
    // on the controller.
    buildParkingJamUI(*sm, *level);
    buildParkingJamRewardsUI(*sm);

    if (const AppOptions& opt = AppOptions::get(); opt.autoplay) {
        AutoplayRun& run = AutoplayRun::get();
        // The options are copied only while the run has not started, so a scene reload in the
        // middle of a run keeps its settings. The Autoplayer component is added on every build,
        // because the controller object is new each time.
        if (!run.started) {
            run.options = {opt.levels, opt.report, !opt.headless, opt.powerups};
            run.options.revive = opt.revive;
            run.options.skipEvery = opt.skip;
        }
        ctrl->AddComponent<Autoplayer>();
    }
}

}  // namespace cs
