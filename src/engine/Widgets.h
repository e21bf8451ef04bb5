// Small builders for the front-end screens: the palette and one-call panels, labels, buttons,
// toggles and sliders on the 1080 x 1920 reference canvas, so scene builders read as layout.
#pragma once
#include <functional>
#include <string>

#include "engine/UI.h"

namespace cs::ui {

// Bright, friendly and readable: sky and asphalt behind white rounded cards.
namespace palette {
inline constexpr Color sky = Color::rgb255(0x8E, 0xD1, 0xF5);
inline constexpr Color skyDeep = Color::rgb255(0x5B, 0xB4, 0xEC);
inline constexpr Color asphalt = Color::rgb255(0x3A, 0x41, 0x4B);
inline constexpr Color asphaltLight = Color::rgb255(0x4A, 0x52, 0x5E);
inline constexpr Color ink = Color::rgb255(0x23, 0x2B, 0x36);
inline constexpr Color inkSoft = Color::rgb255(0x5C, 0x67, 0x75);
inline constexpr Color accent = Color::rgb255(0xFF, 0xC1, 0x2E);
inline constexpr Color accentDark = Color::rgb255(0xE0, 0x9A, 0x00);
inline constexpr Color go = Color::rgb255(0x3C, 0xC7, 0x6A);
inline constexpr Color goDark = Color::rgb255(0x25, 0x9A, 0x4E);
inline constexpr Color stop = Color::rgb255(0xF0, 0x5A, 0x5A);
inline constexpr Color violet = Color::rgb255(0x8C, 0x6B, 0xF0);
inline constexpr Color card = Color::white();
inline constexpr Color cardShade = Color::rgb255(0xD6, 0xE4, 0xF0);
inline constexpr Color line = Color::rgb255(0xF4, 0xF6, 0xF8);
inline constexpr Color grass = Color::rgb255(0x7C, 0xCF, 0x6E);
inline constexpr Color dim = Color(0.08f, 0.12f, 0.18f, 0.55f);
}  // namespace palette

// A bare rectangle object with the given anchors and reference-pixel offsets.
RectTransform* node(Transform* parent, const std::string& name, glm::vec2 anchorMin = {0, 0},
                    glm::vec2 anchorMax = {1, 1}, glm::vec2 offsetMin = {0, 0}, glm::vec2 offsetMax = {0, 0});
// A rectangle of `size` centred at anchor `at` (plus offset), with its image.
Image* box(Transform* parent, const std::string& name, glm::vec2 at, glm::vec2 size, Color color,
           float radius = 0.0f, glm::vec2 offset = {0, 0});
// An image spanning the anchor box.
Image* fill(Transform* parent, const std::string& name, glm::vec2 anchorMin, glm::vec2 anchorMax, Color color,
            float radius = 0.0f);
// A card with a soft drop shadow under it.
Image* card(Transform* parent, const std::string& name, glm::vec2 at, glm::vec2 size,
            Color color = palette::card, float radius = 48.0f, float shadeDrop = 12.0f);
Image* icon(Transform* parent, const std::string& name, const std::string& iconName, glm::vec2 at,
            glm::vec2 size, Color color = Color::white());
Text* label(Transform* parent, const std::string& name, const std::string& text, glm::vec2 at, glm::vec2 size,
            float fontSize, Color color = palette::ink, TextAnchor align = TextAnchor::Center);

struct ButtonStyle {
    Color face = palette::accent;
    Color shade = palette::accentDark;
    Color textColor = palette::ink;
    float radius = 40.0f;
    float fontSize = 52.0f;
    float drop = 10.0f;
};
// A chunky button: a darker plate under a bright face, a centred caption.
Button* button(Transform* parent, const std::string& name, const std::string& caption, glm::vec2 at,
               glm::vec2 size, const ButtonStyle& style, std::function<void()> onClick = {});
// A round icon button (settings gear, close cross, ...).
Button* iconButton(Transform* parent, const std::string& name, const std::string& iconName, glm::vec2 at,
                   float diameter, Color face, Color iconColor, std::function<void()> onClick = {});

// A pill switch: track, knob and the checkmark (the "on" face) the toggle shows and hides.
Toggle* toggle(Transform* parent, const std::string& name, glm::vec2 at, glm::vec2 size, bool on);
// A selectable chip (quality low / medium / high): the checkmark is the highlighted face.
Toggle* chip(Transform* parent, const std::string& name, const std::string& caption, glm::vec2 at,
             glm::vec2 size, bool on);
Slider* slider(Transform* parent, const std::string& name, glm::vec2 at, glm::vec2 size, float value);

// Keeps a widget's rectangle scaled about its centre by its transform's scale, so scale tweens
// (pulses, pops) show on screen.
class ScaleFollower : public Component {
  public:
    void Awake() override;
    void LateUpdate() override;

  private:
    glm::vec2 baseMin_{0.0f}, baseMax_{0.0f};
};

// A toast line: the text controllers' ShowToast drives, on a light pill that follows the text's
// visibility and fade and its length, so it reads over anything moving behind it.
Text* toast(Transform* parent, const std::string& name, glm::vec2 at, glm::vec2 size, float fontSize);

// The toast every controller's ShowToast plays: the text appears in the given colour, fades in over
// 0.3 s, stays, fades out over 0.3 s and hides. A new toast on the same text replaces the one
// showing, so an earlier fade-out never cuts the new message short.
void playToast(Text* messageUi, const std::string& msg, Color textClr, float stayDuration);

class ToastPlate : public Component {
  public:
    Ref<Text> text;
    Ref<Image> plate;
    glm::vec2 at{0.5f}, maxSize{0.0f};
    void LateUpdate() override;
};

// Shades its image like a panel's backdrop while any panel is open, for strips drawn above the
// screen's canvas (the banner space) that a panel's own backdrop does not reach.
class DimWhilePanelOpen : public Component {
  public:
    Ref<Image> shade;
    void LateUpdate() override;
};

// Lays out its active children from the top down, each keeping its own height and horizontal
// placement, and fits its own height to them: a panel never keeps a gap where a hidden button was.
class StackLayout : public Component {
  public:
    float padding = 50.0f;  // reference pixels above the first and below the last child
    float spacing = 28.0f;
    void LateUpdate() override;
};

// Shows the toggle's state without sending its change listeners.
void setToggleSilently(Toggle* t, bool on);
// Full-canvas root for a screen.
GameObject* canvasRoot(const std::string& name, int sortingOrder = 0);

}  // namespace cs::ui
