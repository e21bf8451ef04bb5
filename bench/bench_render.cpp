// Frame cost of the GL renderer on a menu-like scene: a lot with parked cars (body, cabin, wheels),
// soft shadows, a confetti burst and a full UI (panels with shadows, icons, labels). Reports CPU
// and GPU milliseconds per frame, draw calls and triangles, at 540 x 960 and at full HD (1080 x
// 1920). Set CURBSIDE_BENCH_SHOT=file to keep the last frame of each case as file-qQ-W.png. Runs
// on the offscreen driver when there is no display.
#include <benchmark/benchmark.h>

#ifdef CURBSIDE_HAS_BACKENDS
#include <sys/resource.h>

#include <cstdlib>
#include <string>

#include "engine/Engine.h"
#include "engine/Particles.h"
#include "engine/Quality.h"
#include "engine/Render.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/UI.h"
#include "engine/backends/WindowBackend.h"

namespace {

using namespace cs;

// Times whole engine frames of a synthetic parking lot with a layered UI, once per quality level
// and window width. BM_MenuFrame creates the window first, then loads the scene through
// SceneManager, which calls buildMenuLike; that builder assembles meshes with part and car, and UI
// elements with panel, label and icon. After a few untimed frames, the loop adds up the figures
// that RenderStats holds for the last frame, and the sums become per-frame counters. Engine, scene
// registry and render statistics are global state, so a run resets the first two before it starts
// and switches GPU measuring off when it ends.
const Color kCarColours[] = {Color::rgb255(235, 72, 80),   Color::rgb255(255, 196, 40),
                             Color::rgb255(70, 160, 250),  Color::rgb255(80, 200, 120),
                             Color::rgb255(170, 110, 240), Color::rgb255(250, 250, 250),
                             Color::rgb255(255, 140, 60),  Color::rgb255(40, 200, 200)};

// A null parent puts the object at the scene root, as the ground, lines and cones do. The renderer
// is returned so that the caller can go on to turn the object or change its flags.
MeshRenderer* part(Transform* parent, const std::string& name, std::shared_ptr<Mesh> mesh, glm::vec3 at,
                   Color c) {
    GameObject* go = GameObject::Create(name, parent);
    go->transform()->setLocalPosition(at);
    auto* r = go->AddComponent<MeshRenderer>();
    r->mesh = std::move(mesh);
    r->material.color = c;
    return r;
}

// Each car is a root carrying six separate renderers (body, cabin, four wheels), so the 28 cars of
// the scene account for 168 mesh renderers. Part positions are local to the root, so yaw turns the
// whole car.
void car(int i, glm::vec3 at, float yaw) {
    GameObject* root = GameObject::Create("Car" + std::to_string(i));
    root->transform()->setLocalPosition(at);
    root->transform()->setLocalEulerAngles({0, yaw, 0});
    Transform* t = root->transform();
    // The modulo must match the length of kCarColours, which holds eight entries: car 7 takes the
    // last one and car 8 starts again at the first.
    part(t, "Body", Mesh::roundedBox({1.5f, 0.6f, 3.3f}, 0.22f), {0, 0.45f, 0}, kCarColours[i % 8]);
    part(t, "Cabin", Mesh::roundedBox({1.3f, 0.5f, 1.7f}, 0.2f), {0, 0.95f, -0.2f},
         Color::rgb255(60, 70, 90));
    for (int w = 0; w < 4; ++w) {
        // Bit 0 of w picks the side and w < 2 picks the end: w = 0 lands at x -0.72, z 1.05 and w
        // = 3 at x 0.72, z -1.05.
        auto* wheel =
            part(t, "Wheel", Mesh::cylinder(0.32f, 0.25f, 16),
                 {w % 2 ? 0.72f : -0.72f, 0.32f, w < 2 ? 1.05f : -1.05f}, Color::rgb255(35, 38, 45));
        // A quarter turn about Z carries the wheel's local Y axis onto the car's X axis, so it
        // lies across the car.
        wheel->transform()->setLocalEulerAngles({0, 0, 90});
    }
}

// Adds the RectTransform before the Image and returns the object, because callers parent further
// elements to it or fetch its Image. A radius of half the height gives fully round ends: 48 for a
// height of 96, or a circle with 75 on 150 x 150.
GameObject* panel(Transform* parent, glm::vec2 at, glm::vec2 size, Color c, float radius, bool shadow) {
    GameObject* go = GameObject::Create("Panel", parent);
    go->AddComponent<RectTransform>()->place(at, size);
    auto* img = go->AddComponent<Image>();
    img->color = c;
    img->cornerRadius = radius;
    // Without the flag the shadow colour keeps the Image's default.
    if (shadow) img->shadowColor = Color(0, 0, 0, 0.25f);
    return go;
}

void label(Transform* parent, const std::string& s, float size, Color c, glm::vec2 at, glm::vec2 box) {
    GameObject* go = GameObject::Create("Label", parent);
    go->AddComponent<RectTransform>()->place(at, box);
    auto* t = go->AddComponent<Text>();
    t->text = s;
    t->fontSize = size;
    t->color = c;
}

void icon(Transform* parent, const std::string& name, glm::vec2 at, float size) {
    GameObject* go = GameObject::Create("Icon", parent);
    go->AddComponent<RectTransform>()->place(at, {size, size});
    go->AddComponent<Image>()->icon = name;
}

// Has the signature SceneManager::Register expects of a builder; the scene argument goes unused
// because objects are made through GameObject::Create.
void buildMenuLike(Scene&) {
    GameObject* cam = GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    cam->transform()->setLocalPosition({0, 26, -14});
    cam->transform()->setLocalEulerAngles({62, 0, 0});
    cam->AddComponent<Camera>()->fieldOfView = 45;
    GameObject* sun = GameObject::Create("Sun");
    sun->transform()->setLocalEulerAngles({55, -35, 0});
    sun->AddComponent<Light>();
    part(nullptr, "Ground", Mesh::plane({60, 60}), {0, 0, 0}, Color::rgb255(84, 90, 104));
    // Lines stand at x = -7, -5 ... 7, midway between the car columns at -6, -4 ... 6, so eight
    // lines bound the seven bays of the row at z = 6.
    for (int i = 0; i < 8; ++i)
        part(nullptr, "Line", Mesh::box({0.15f, 0.02f, 3.6f}), {-7.0f + 2.0f * i, 0.01f, 6}, Color::white());
    int n = 0;
    // Rows sit at z = 6, 1.5, -3 and -7.5, and odd rows face the other way. n runs on across rows,
    // so with seven cars to a row the colours shift by one from row to row.
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 7; ++col)
            car(n++, {-6.0f + 2.0f * col, 0, 6.0f - 4.5f * row}, row % 2 ? 180.0f : 0.0f);
    for (int k = 0; k < 6; ++k) {
        auto* cone = part(nullptr, "Cone", Mesh::cone(0.35f, 0.8f), {-8.0f + 3.2f * k, 0.4f, -13.5f},
                          Color::rgb255(255, 120, 40));
        cone->castShadows = true;
    }
    GameObject* fx = GameObject::Create("Confetti");
    fx->transform()->setLocalPosition({0, 2, 0});
    fx->AddComponent<ParticleSystem>()->configure(ParticlePreset::Confetti);

    GameObject* ui = GameObject::Create("Canvas");
    ui->AddComponent<RectTransform>()->stretch();
    ui->AddComponent<Canvas>();
    Transform* u = ui->transform();
    const char* counters[3] = {"coin", "cash", "star"};
    // Three counters at x = 0.2, 0.5 and 0.8, reading 1250, 2500 and 3750.
    for (int i = 0; i < 3; ++i) {
        GameObject* p = panel(u, {0.2f + 0.3f * i, 0.955f}, {290, 96}, Color::white(), 48, true);
        icon(p->transform(), counters[i], {0.2f, 0.5f}, 72);
        label(p->transform(), std::to_string(1250 * (i + 1)), 52, Color::rgb255(40, 50, 70), {0.62f, 0.5f},
              {170, 80});
    }
    label(u, "Curbside", 170, Color::white(), {0.5f, 0.86f}, {900, 200});
    // Two cards, at heights 0.52 and 0.37, each with a picture panel, two labels and a button
    // nested inside, so the UI has several levels of parents to lay out.
    for (int i = 0; i < 2; ++i) {
        GameObject* card = panel(u, {0.5f, 0.52f - 0.15f * i}, {880, 250}, Color::white(), 44, true);
        panel(card->transform(), {0.16f, 0.5f}, {200, 200},
              i ? Color::rgb255(72, 199, 116) : Color::rgb255(255, 196, 40), 32, false);
        label(card->transform(), i ? "LOT MANAGER" : "PARKING JAM", 58, Color::rgb255(40, 50, 70),
              {0.55f, 0.62f}, {420, 80});
        label(card->transform(), "Swipe every car out", 34, Color::rgb255(110, 120, 135), {0.55f, 0.36f},
              {420, 60});
        GameObject* play =
            panel(card->transform(), {0.84f, 0.5f}, {200, 110}, Color::rgb255(72, 199, 116), 55, true);
        // Relies on panel having already added the Image that the button takes as its graphic.
        play->AddComponent<Button>()->targetGraphic = play->GetComponent<Image>();
        label(play->transform(), "PLAY", 48, Color::white(), {0.5f, 0.5f}, {180, 90});
    }
    const char* round[3] = {"cash", "trophy", "gear"};
    for (int i = 0; i < 3; ++i) {
        GameObject* b =
            panel(u, {0.18f + 0.22f * i, 0.16f}, {150, 150}, Color::rgb255(64, 156, 255), 75, true);
        icon(b->transform(), round[i], {0.5f, 0.5f}, 84);
        label(u,
              i == 0   ? "Store"
              : i == 1 ? "Challenges"
                       : "Settings",
              38, Color::white(), {0.18f + 0.22f * i, 0.09f}, {220, 60});
    }
    GameObject* bar = panel(u, {0.5f, 0.27f}, {700, 40}, Color(1, 1, 1, 0.35f), 20, false);
    // The fill has the bar's full size and is cut by fillAmount, not by its width: 0.6 of 700
    // units shows 420.
    GameObject* fill =
        panel(bar->transform(), {0.5f, 0.5f}, {700, 40}, Color::rgb255(255, 196, 40), 20, false);
    fill->GetComponent<Image>()->fillMethod = FillMethod::Horizontal;
    fill->GetComponent<Image>()->fillAmount = 0.6f;
}

// Sums user and system time over all threads of the process, in milliseconds: 1 s and 250000 us
// give 1250. Only the difference between two calls is useful, since the total counts from process
// start.
double processCpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto ms = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
    };
    return ms(u.ru_utime) + ms(u.ru_stime);
}

void BM_MenuFrame(benchmark::State& state) {
    // The final 0 keeps a value already present in the environment, so a run can be pointed at a
    // real display. Both variables have to be set before the window backend is created.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    QualitySettings::SetQualityLevel(static_cast<int>(state.range(0)));
    Engine::reset();
    SceneManager::clearRegistry();
    WindowOptions o;
    o.vsync = false;
    // Portrait at the width given: 540 x 960, or a phone's full HD, 1080 x 1920.
    o.width = static_cast<int>(state.range(1));
    // Multiplying first keeps the integer division exact: 540 * 16 / 9 is 960, whereas 16 / 9 on
    // its own would truncate to 1.
    o.height = o.width * 16 / 9;
    std::string err;
    auto window = createWindowBackend(o, &err);
    if (!window) {
        state.SkipWithError(("no GL context: " + err).c_str());
        return;
    }
    SceneManager::Register("Bench", buildMenuLike);
    SceneManager::LoadSceneNow("Bench");
    // Switched on ahead of the warm-up, so those frames already run with GPU measuring and the
    // timed ones do not start it cold.
    RenderStats::measureGpu = true;
    double cpu = 0, gpu = 0, shadow = 0, scene = 0, ui = 0;
    long timed = 0;
    long frames = 0;
    for (int i = 0; i < 5; ++i) {  // warm-up: uploads and shader compiles out of the measurement
        Engine::frame(1.0f / 60.0f);
        window->present();
    }
    // Started after the warm-up, just before timing, so the untimed frames do not use up the
    // burst.
    if (auto* ps = FindObjectOfType<ParticleSystem>()) ps->Play();
    // Read after the warm-up, which keeps scene loading and shader compiles out of the per-frame
    // CPU figure.
    const double cpuAtStart = processCpuMs();
    for (auto _ : state) {
        window->pumpEvents();
        Engine::frame(1.0f / 60.0f);
        window->present();
        cpu += RenderStats::last().cpuMs;
        gpu += RenderStats::last().gpuMs;
        ++frames;
        // Pass times do not arrive with every frame, so they have their own divisor: if 57 of 60
        // frames bring valid times, the pass averages divide by 57 while the others divide by 60.
        if (RenderStats::last().passTimesValid) {
            shadow += RenderStats::last().shadowMs;
            scene += RenderStats::last().sceneMs;
            ui += RenderStats::last().uiMs;
            ++timed;
        }
    }
    // Every thread's CPU time per frame: on a software rasteriser that is the GPU's work too, and it
    // hardly moves when other programs share the machine, unlike the wall-clock figures.
    state.counters["all_threads_cpu_ms"] = (processCpuMs() - cpuAtStart) / static_cast<double>(frames);
    // Draw calls, triangles and the other counts below come from the last frame alone; they are
    // not averages.
    const RenderStats& s = RenderStats::last();
    state.counters["cpu_ms"] = cpu / static_cast<double>(frames);
    state.counters["cpu_gpu_ms"] = gpu / static_cast<double>(frames);
    // GPU time per pass from timer queries (a few frames old, averaged over those that arrived).
    if (timed > 0) {
        state.counters["shadow_ms"] = shadow / static_cast<double>(timed);
        state.counters["scene_ms"] = scene / static_cast<double>(timed);
        state.counters["ui_ms"] = ui / static_cast<double>(timed);
    }
    state.counters["draw_calls"] = s.drawCalls;
    state.counters["triangles"] = s.triangles;
    state.counters["renderers"] = s.meshRenderers;
    state.counters["ui_quads"] = s.uiQuads;
    // Quality and width are part of the name, so cases do not overwrite each other's picture. It
    // has to be taken while the window still exists.
    if (const char* shot = std::getenv("CURBSIDE_BENCH_SHOT"))
        window->saveScreenshot(std::string(shot) + "-q" + std::to_string(state.range(0)) + "-" +
                               std::to_string(o.width) + ".png");
    RenderStats::measureGpu = false;
    // The scene is shut down before the window goes, so whatever its objects release still finds
    // the window alive.
    SceneManager::shutdown();
    SceneManager::clearRegistry();
    window.reset();
}
// The arguments reach the benchmark as range(0) and range(1). The iteration count is fixed at 60,
// so every case averages over the same number of frames.
BENCHMARK(BM_MenuFrame)
    ->ArgNames({"quality", "width"})
    ->Args({0, 540})
    ->Args({1, 540})
    ->Args({2, 540})
    ->Args({0, 1080})
    ->Args({2, 1080})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(60);

}  // namespace
#else
namespace {
// Keeps the benchmark's name registered in builds without backends, where it reports an error
// instead of disappearing from the results.
void BM_MenuFrame(benchmark::State& state) {
    for (auto _ : state) {
    }
    state.SkipWithError("built without display backends");
}
BENCHMARK(BM_MenuFrame);
}  // namespace
#endif

// Stands outside the conditional because both variants need a main.
BENCHMARK_MAIN();
