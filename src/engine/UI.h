// Retained UI widgets on a canvas scaled from a 1080 x 1920 reference. Every widget is a component
// on a scene object with a RectTransform: anchors are normalised rectangles of the parent, offsets
// are reference pixels. Touches that begin on an interactable widget belong to the UI (UISystem).
#pragma once
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/Color.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Screen.h"

namespace cs {

inline constexpr float kReferenceWidth = 1080.0f;
inline constexpr float kReferenceHeight = 1920.0f;

class RectTransform : public Component {
  public:
    glm::vec2 anchorMin{0.5f, 0.5f};
    glm::vec2 anchorMax{0.5f, 0.5f};
    glm::vec2 offsetMin{-50.0f, -50.0f};  // reference pixels from the anchor box's lower-left
    glm::vec2 offsetMax{50.0f, 50.0f};    // and upper-right

    void stretch() {
        anchorMin = {0, 0};
        anchorMax = {1, 1};
        offsetMin = offsetMax = {0, 0};
    }
    // Centered at anchor `at` with the given size in reference pixels.
    void place(glm::vec2 at, glm::vec2 size, glm::vec2 offset = {0, 0}) {
        anchorMin = anchorMax = at;
        offsetMin = offset - size * 0.5f;
        offsetMax = offset + size * 0.5f;
    }
    // Screen rectangle in pixels (origin bottom-left), through the parent chain up to the canvas.
    Rect screenRect() const;
};

// A root that maps the reference resolution onto the screen (match by width or height, whichever is
// smaller, so portrait layouts keep their proportions).
class Canvas : public Component {
  public:
    int sortingOrder = 0;  // higher draws later and is hit first
    static float scaleFactor();
    void Awake() override;  // makes sure the UI system runs
};

// Fades and switches off a whole subtree: alpha multiplies into every graphic below it.
class CanvasGroup : public Component {
  public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
};

class Texture;

class Graphic : public Component {
  public:
    Color color = Color::white();
    // Takes part in hit-testing. Only graphics of an interactable Selectable (on the same object or
    // a parent) take touches, and the ones with blockTouches (modal backdrops): others let touches
    // through to the widgets below and to the board.
    bool raycastTarget = true;
    bool blockTouches = false;
};

enum class FillMethod { None, Horizontal, Vertical, Radial };

class Image : public Graphic {
  public:
    float fillAmount = 1.0f;
    FillMethod fillMethod = FillMethod::None;
    float cornerRadius = 0.0f;  // reference pixels
    Color outline = Color::clear();
    float outlineWidth = 0.0f;
    // A procedural icon drawn instead of the panel ("coin", "cash", "lock", "gear", ...; see
    // Icons.h), fitted into the rectangle keeping its square shape and tinted by color.
    std::string icon;
    // A picture drawn instead of the panel (a render texture, a procedural image); fill applies.
    std::shared_ptr<Texture> texture;
    // A soft drop shadow behind the panel (clear = none).
    Color shadowColor = Color::clear();
    glm::vec2 shadowOffset{0.0f, -10.0f};  // reference pixels
    float shadowSoftness = 18.0f;          // reference pixels of blur
};

enum class TextAnchor { Left, Center, Right };

// UTF-8, '\n' breaks lines; vertically centred in the rectangle.
class Text : public Graphic {
  public:
    std::string text;
    float fontSize = 48.0f;  // reference pixels
    TextAnchor alignment = TextAnchor::Center;
    bool shrinkToFit = true;  // scaled down to fit the rectangle's width instead of overflowing
    float lineSpacing = 1.1f;
    Color outlineColor = Color::clear();
    float outlineWidth = 0.0f;  // reference pixels
    Text() { raycastTarget = false; }
};

// Click/press handling shared by buttons, toggles and sliders. While pressed, targetGraphic is
// drawn tinted by pressedColor; not interactable, by disabledColor.
class Selectable : public Component {
  public:
    bool interactable = true;
    Ref<Image> targetGraphic;
    Color normalColor = Color::white();
    Color pressedColor = Color(0.80f, 0.80f, 0.82f, 1.0f);
    Color disabledColor = Color(0.78f, 0.78f, 0.78f, 0.55f);

    bool isPressed() const { return pressed_; }
    // Interactable here and in every CanvasGroup above.
    bool isInteractable() const;
    Color currentTint() const;
    // Driven by the UI system.
    void setPressedState(bool pressed) { pressed_ = pressed; }

  private:
    bool pressed_ = false;
};

class Button : public Selectable {
  public:
    std::vector<std::function<void()>> onClick;
    void AddListener(std::function<void()> fn) { onClick.push_back(std::move(fn)); }
    void RemoveAllListeners() { onClick.clear(); }
    void Click();
};

// On a panel: Escape (the phone's back button) acts on the topmost open panel that has one, by
// pressing its button or running its action; with neither it only keeps Escape from reaching what
// lies below (a result panel that must be answered with its own buttons).
class EscapeAction : public Component {
  public:
    Ref<Button> presses;
    std::function<void()> onEscape;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    // The ones on open panels, in the order they opened.
    static std::vector<EscapeAction*> open();

  private:
    static std::vector<Ref<EscapeAction>>& openList();
};

class ToggleGroup;

class Toggle : public Selectable {
  public:
    bool isOn() const { return isOn_; }
    // Sends onValueChanged when the value changes; a group keeps one toggle on.
    void setIsOn(bool on);
    // Sets the value and the checkmark, sends nothing.
    void setIsOnWithoutNotify(bool on);
    Ref<ToggleGroup> group;
    Ref<Image> checkmark;
    std::vector<std::function<void(bool)>> onValueChanged;
    void AddListener(std::function<void(bool)> fn) { onValueChanged.push_back(std::move(fn)); }
    void OnDestroy() override;

  private:
    bool isOn_ = false;
};

class ToggleGroup : public Component {
  public:
    bool allowSwitchOff = false;
    void registerToggle(Toggle* t);
    void unregisterToggle(Toggle* t);
    void notifyOn(Toggle* t);
    // The registered toggles that still exist.
    std::vector<Toggle*> toggles() const;
    void OnDestroy() override;

  private:
    std::vector<Ref<Toggle>> toggles_;
};

enum class SliderDirection { LeftToRight, BottomToTop };

// Dragging sets the value from the touch position along the slider's own rectangle.
class Slider : public Selectable {
  public:
    SliderDirection direction = SliderDirection::LeftToRight;
    bool wholeNumbers = false;
    float minValue = 0.0f;
    float maxValue = 1.0f;
    float value() const { return value_; }
    void setValue(float v);
    void setValueWithoutNotify(float v);
    Ref<Image> fill;
    Ref<Image> handle;
    std::vector<std::function<void(float)>> onValueChanged;
    void AddListener(std::function<void(float)> fn) { onValueChanged.push_back(std::move(fn)); }
    // The value at a screen point (pixels), from the rectangle's extent.
    float valueAt(glm::vec2 px) const;

  private:
    float value_ = 0.0f;
};

}  // namespace cs
