/*
 * Draws an animated car park behind the menu out of plain UI boxes. build creates the whole scene
 * once and registers a mover for each cloud, traffic car and shuffling parked car, holding its
 * resting offsets and a function from time to displacement. Update adds up the frame time and pose
 * sets each mover to rest plus displacement. Positions are thus worked out afresh from the clock,
 * not accumulated, so they do not drift with the frame rate.
 */
#include "frontend/MenuBackdrop.h"

#include <cmath>

#include "engine/Time.h"
#include "engine/Widgets.h"

namespace cs {
namespace {

using namespace ui;

constexpr Color kCarColours[] = {
    Color::rgb255(0xF0, 0x5A, 0x5A), Color::rgb255(0xFF, 0xC1, 0x2E), Color::rgb255(0x2E, 0xC4, 0xB6),
    Color::rgb255(0x8C, 0x6B, 0xF0), Color::rgb255(0xFF, 0x8A, 0x3D), Color::rgb255(0x4D, 0x9D, 0xF5),
    Color::rgb255(0x3C, 0xC7, 0x6A), Color::rgb255(0xF4, 0xF6, 0xF8),
};
// Derived from the array, so colours can be added or removed without touching the code that cycles
// through them.
constexpr int kCarColourCount = sizeof(kCarColours) / sizeof(kCarColours[0]);

// Width of the visible canvas in reference pixels (wider than 1080 on squat windows).
float canvasWidth() {
    // Dividing screen pixels by the scale gives canvas units: 800 pixels at a scale of 0.5 are
    // 1600 units. A scale of zero or less falls back to the reference width instead of dividing by
    // it.
    const float s = Canvas::scaleFactor();
    return s > 0 ? float(Screen::width) / s : kReferenceWidth;
}

// Smoothstep: it starts and ends with zero slope, so motion eases in and out. The input must
// already lie in 0 to 1, as nothing is clamped here.
float smooth(float x) {
    return x * x * (3.0f - 2.0f * x);
}

// 0 -> 1 -> 0 over a period, resting at both ends: out, hold, in, hold.
float parkCycle(double t, double period) {
    // The fraction of the period already passed. With a period of 7 seconds the move out takes
    // 1.05 s, the hold lasts until 3.5 s, the return ends at 4.55 s and the rest fills the
    // remainder.
    const double p = std::fmod(t, period) / period;
    if (p < 0.15) return smooth(float(p / 0.15));
    if (p < 0.5) return 1.0f;
    if (p < 0.65) return 1.0f - smooth(float((p - 0.5) / 0.15));
    return 0.0f;
}

// Black takes on the colour's own alpha, so blending towards it darkens without changing the
// transparency.
Color shade(Color c, float k) {
    return lerp(c, Color::black().withAlpha(c.a), k);
}
Color tint(Color c, float k) {
    return lerp(c, Color::white().withAlpha(c.a), k);
}

// Every size is multiplied by s, so a cloud keeps its shape at any scale. Its root is 260 units
// wide at scale 1.
RectTransform* cloud(Transform* parent, const std::string& name, glm::vec2 at, float s) {
    RectTransform* root = node(parent, name, at, at, {-130 * s, -50 * s}, {130 * s, 50 * s});
    Transform* t = root->transform();
    const Color c = Color(1, 1, 1, 0.92f);
    box(t, "A", {0.5f, 0.35f}, {260 * s, 64 * s}, c, 32 * s);
    box(t, "B", {0.36f, 0.6f}, {110 * s, 100 * s}, c, 50 * s);
    box(t, "C", {0.62f, 0.66f}, {130 * s, 120 * s}, c, 60 * s);
    return root;
}

}  // namespace

// The nose points up on a vertical car and right on a horizontal one. The root is anchored at a
// single point with offsets centred on it, so a caller moves the car by adding the same amount to
// both offsets.
RectTransform* buildCar(Transform* parent, const std::string& name, glm::vec2 at, bool horizontal, Color body,
                        float scale) {
    // Parts are laid out along "forward" (f) and "side" (s); a horizontal car swaps the axes.
    const float w = 70 * scale, l = 112 * scale;
    const glm::vec2 size = horizontal ? glm::vec2{l, w} : glm::vec2{w, l};
    RectTransform* root = node(parent, name, at, at, -size * 0.5f, size * 0.5f);
    Transform* t = root->transform();
    // Sizes are given as side then forward, and f is the distance ahead of the centre. At scale 1
    // the bonnet is 56 wide and 29.12 long, 33.6 ahead; a horizontal car swaps the two.
    auto part = [&](const char* n, float f, glm::vec2 sf, Color c, float r) {
        const glm::vec2 off = horizontal ? glm::vec2{f, 0} : glm::vec2{0, f};
        const glm::vec2 sz = horizontal ? glm::vec2{sf.y, sf.x} : sf;
        box(t, n, {0.5f, 0.5f}, sz, c, r, off);
    };
    // Made without the part helper, so its offset is not swapped with the axes: buildCar shifts it
    // right and down for both orientations.
    box(t, "Shadow", {0.5f, 0.5f}, size + glm::vec2(8 * scale), Color(0, 0, 0, 0.22f), 26 * scale,
        {5 * scale, -7 * scale});
    part("Body", 0, {w, l}, body, 24 * scale);
    part("Bonnet", l * 0.3f, {w * 0.8f, l * 0.26f}, tint(body, 0.12f), 14 * scale);
    part("Windscreen", l * 0.1f, {w * 0.78f, l * 0.17f}, Color::rgb255(0x2E, 0x3A, 0x4A), 9 * scale);
    part("Roof", -l * 0.09f, {w * 0.72f, l * 0.25f}, shade(body, 0.08f), 10 * scale);
    part("RearWindow", -l * 0.29f, {w * 0.7f, l * 0.1f}, Color::rgb255(0x3B, 0x48, 0x5A), 7 * scale);
    const Color lamp = Color::rgb255(0xFF, 0xF4, 0xC2);
    const float side = w * 0.3f;
    // The step of 2 skips 0, giving one lamp on each side.
    for (int k = -1; k <= 1; k += 2) {
        const glm::vec2 off = horizontal ? glm::vec2{l * 0.46f, k * side} : glm::vec2{k * side, l * 0.46f};
        box(t, k < 0 ? "LampL" : "LampR", {0.5f, 0.5f}, {w * 0.2f, w * 0.2f}, lamp, w * 0.1f, off);
    }
    return root;
}

MenuBackdrop* MenuBackdrop::build(Transform* parent) {
    RectTransform* root = node(parent, "Backdrop");
    Transform* r = root->transform();
    auto* anim = root->gameObject()->AddComponent<MenuBackdrop>();
    // The offsets are captured at this moment as the resting position, so an element must be fully
    // placed before it is added; a later shift would be overwritten by the next pose.
    auto addMover = [anim](RectTransform* rt, std::function<glm::vec2(double)> fn) {
        anim->movers.push_back({rt, rt->offsetMin, rt->offsetMax, std::move(fn)});
    };

    // Sky, a soft horizon, hills and clouds.
    fill(r, "Sky", {0, 0.79f}, {1, 1}, palette::sky);
    fill(r, "SkyHigh", {0, 0.93f}, {1, 1}, palette::skyDeep.withAlpha(0.35f));
    fill(r, "Horizon", {0, 0.79f}, {1, 0.86f}, Color::rgb255(0xBF, 0xE6, 0xFA));
    for (int i = 0; i < 6; ++i) {
        const float x = 0.08f + i * 0.18f;
        box(r, "Hill" + std::to_string(i), {x, 0.812f}, {320, 120}, Color::rgb255(0x9F, 0xDB, 0x8C), 60);
    }
    const glm::vec2 cloudAt[] = {{0.18f, 0.965f}, {0.62f, 0.93f}, {0.9f, 0.985f}};
    const float cloudScale[] = {0.9f, 1.15f, 0.7f};
    const float cloudSpeed[] = {14.0f, 9.0f, 18.0f};
    for (int i = 0; i < 3; ++i) {
        RectTransform* c = cloud(r, "Cloud" + std::to_string(i), cloudAt[i], cloudScale[i]);
        const float speed = cloudSpeed[i];
        const float startX = cloudAt[i].x;
        // A cloud runs from 160 units left of the canvas to 160 beyond its right edge, then wraps.
        // The widest has a half-width of 149.5, so the jump happens out of sight. The canvas width
        // is read on each call, so resizing the window is followed.
        addMover(c, [speed, startX](double t) {
            const float span = canvasWidth() + 320.0f;
            const float x = std::fmod(startX * canvasWidth() + 160.0f + speed * float(t), span) - 160.0f;
            // The anchor already puts the cloud at startX, so that distance is taken off again; at
            // time 0 the displacement is zero.
            return glm::vec2{x - startX * canvasWidth(), 0.0f};
        });
    }

    // The lot: asphalt from the curb strip up to a kerb and a verge with bushes.
    const float lotTop = 0.8f;
    fill(r, "Lot", {0, 0}, {1, lotTop}, palette::asphalt);
    fill(r, "Verge", {0, lotTop}, {1, lotTop + 0.016f}, palette::grass);
    fill(r, "Kerb", {0, lotTop - 0.006f}, {1, lotTop}, Color::rgb255(0xE6, 0xEA, 0xEE));
    for (int i = 0; i < 9; ++i) {
        const float x = 0.05f + i * 0.115f;
        box(r, "Bush" + std::to_string(i), {x, lotTop + 0.016f}, {84, 60}, Color::rgb255(0x55, 0xB0, 0x4E),
            30);
    }
    // Faint bays behind the cards keep the lower screen from reading as a flat slab.
    for (int i = 0; i < 10; ++i) {
        const float x = 0.05f + i * 0.1f;
        // Both anchors share one x, so the line's width comes entirely from the offset set at the
        // end of this chain.
        fill(r, "BayLine" + std::to_string(i), {x, 0.08f}, {x, 0.58f}, Color(1, 1, 1, 0.05f))
            ->gameObject()
            ->GetComponent<RectTransform>()
            ->offsetMax.x = 8;
    }

    // The children use fractions of this band: stalls up to 0.34, the lane to 0.66 and stalls
    // again above. The stall rows below repeat these limits, so they must change together with the
    // lane.
    RectTransform* band = node(r, "Band", {0, 0.605f}, {1, lotTop - 0.006f});
    Transform* b = band->transform();
    fill(b, "Lane", {0, 0.34f}, {1, 0.66f}, palette::asphaltLight);
    for (int i = 0; i < 14; ++i) {
        box(b, "Dash" + std::to_string(i), {0, 0.5f}, {54, 8}, Color(1, 1, 1, 0.75f), 4,
            {40.0f + i * 100.0f, 0});
    }
    // Nine stalls of 120 units span exactly 1080.
    constexpr int kStalls = 9;
    constexpr float kStallW = 120.0f;
    // The stall in each row whose car moves. It must not be one of the empty stalls, because those
    // are skipped before the mover is added.
    const int parkerStall[2] = {3, 6};
    int colour = 0;
    for (int row = 0; row < 2; ++row) {
        const float y0 = row == 0 ? 0.66f : 0.0f;
        const float y1 = row == 0 ? 1.0f : 0.34f;
        // Runs one past the stall count, since nine stalls need ten lines.
        for (int i = 0; i <= kStalls; ++i) {
            RectTransform* ln = node(b, "Stall" + std::to_string(row) + "_" + std::to_string(i), {0, y0},
                                     {0, y1}, {i * kStallW, 0}, {i * kStallW + 8, 0});
            auto* img = ln->gameObject()->AddComponent<Image>();
            img->color = Color(1, 1, 1, 0.85f);
            img->raycastTarget = false;
        }
        for (int i = 0; i < kStalls; ++i) {
            const bool empty = (row == 0 && i == 7) || (row == 1 && i == 1);
            if (empty) continue;
            // The counter advances only for cars actually drawn. Steps of 3 through eight colours
            // reach every colour before repeating (0, 3, 6, 1, 4, 7, 2, 5), so neighbours differ.
            const Color c = kCarColours[(colour++ * 3 + row) % kCarColourCount];
            // Parked deep in the bay, clear of the lane.
            const float bayY = row == 0 ? 0.85f : 0.15f;
            RectTransform* car =
                buildCar(b, "Parked" + std::to_string(row) + "_" + std::to_string(i), {0, bayY}, false, c);
            // The car is anchored at the left edge, so this moves its centre into the stall: stall
            // 3 gives 360 + 60 + 4 = 424. The 4 is half the line's width, which centres the car
            // between the lines. It must happen before addMover records the offsets.
            car->offsetMin.x += i * kStallW + kStallW * 0.5f + 4;
            car->offsetMax.x += i * kStallW + kStallW * 0.5f + 4;
            if (i == parkerStall[row]) {
                // This one edges out of its bay and back, as if straightening up.
                const float dir = row == 0 ? -1.0f : 1.0f;
                // Different periods and phases keep the two cars out of step: at time 0 the first
                // is almost fully out, while the second has just begun to return.
                const double period = row == 0 ? 7.0 : 8.5;
                const double phase = row == 0 ? 1.0 : 4.5;
                addMover(car, [dir, period, phase](double t) {
                    return glm::vec2{0.0f, dir * 16.0f * parkCycle(t + phase, period)};
                });
            }
        }
    }
    // Two-way traffic on the lane.
    for (int lane = 0; lane < 2; ++lane) {
        const bool right = lane == 0;
        const float y = right ? 0.58f : 0.42f;
        const float speed = right ? 90.0f : 70.0f;
        for (int k = 0; k < 3; ++k) {
            // Gives the six cars the colours 1, 3, 5 and 4, 6, 0, so no two match.
            const Color c = kCarColours[(lane * 3 + k * 2 + 1) % kCarColourCount];
            RectTransform* car = buildCar(b, "Traffic" + std::to_string(lane) + "_" + std::to_string(k),
                                          {0, y}, true, c, 0.75f);
            if (!right) {
                // Facing left: mirror the parts around the car's centre.
                for (Transform* part : car->transform()->children())
                    if (auto* prt = part->gameObject()->GetComponent<RectTransform>()) {
                        // Subtracting twice the centre moves a part from cx to -cx and keeps its
                        // width: the bonnet goes from 25.2 to -25.2 at this scale.
                        const float cx = (prt->offsetMin.x + prt->offsetMax.x) * 0.5f;
                        prt->offsetMin.x -= 2 * cx;
                        prt->offsetMax.x -= 2 * cx;
                    }
            }
            // Cars in a lane share one speed, so the gaps of 430 set here persist; the second lane
            // is shifted by 180 so that the lanes do not line up.
            const float start = k * 430.0f + lane * 180.0f;
            addMover(car, [right, speed, start](double t) {
                // The extra 300 gives 150 units beyond each edge, more than a car's half-length of
                // 42, so wrapping is not seen. Left-bound cars run the same distance backwards: on
                // a 1080 canvas, one that has travelled 180 stands at 1380 - 180 - 150 = 1050.
                const float span = canvasWidth() + 300.0f;
                const float travelled = std::fmod(start + speed * float(t), span);
                return glm::vec2{right ? travelled - 150.0f : span - travelled - 150.0f, 0.0f};
            });
        }
    }
    // Traffic cars are built at the left edge, so they are posed once here to stand at their
    // starting places before the first Update.
    anim->pose(0.0);
    return anim;
}

void MenuBackdrop::Update() {
    t_ += Time::deltaTime;
    pose(t_);
}

void MenuBackdrop::pose(double t) {
    for (auto& m : movers) {
        RectTransform* rt = m.rt.get();
        // A mover whose transform reference is null is skipped, and the others carry on.
        if (!rt) continue;
        const glm::vec2 d = m.offset(t);
        rt->offsetMin = m.baseMin + d;
        rt->offsetMax = m.baseMax + d;
    }
}

}  // namespace cs
