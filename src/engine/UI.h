// Retained UI widgets on a canvas scaled from a 1080 x 1920 reference. Every widget is a component
// on a scene object with a RectTransform: anchors are normalised rectangles of the parent, offsets
// are reference pixels. Touches that begin on an interactable widget belong to the UI.
#pragma once
#include <functional>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/Color.h"
#include "engine/Object.h"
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

    void stretch() { anchorMin = {0, 0}; anchorMax = {1, 1}; offsetMin = offsetMax = {0, 0}; }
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
    int sortingOrder = 0;
    static float scaleFactor();
};

class Graphic : public Component {
public:
    Color color = Color::white();
    bool raycastTarget = true;
};

enum class FillMethod { None, Horizontal, Vertical, Radial };

class Image : public Graphic {
public:
    float fillAmount = 1.0f;
    FillMethod fillMethod = FillMethod::None;
    float cornerRadius = 0.0f;  // reference pixels
    Color outline = Color::clear();
    float outlineWidth = 0.0f;
    // A procedural icon drawn inside the image ("coin", "cash", "lock", "gear", ...); empty for none.
    std::string icon;
};

enum class TextAnchor { Left, Center, Right };

class Text : public Graphic {
public:
    std::string text;
    float fontSize = 48.0f;  // reference pixels
    TextAnchor alignment = TextAnchor::Center;
    Text() { raycastTarget = false; }
};

// Click/press handling shared by buttons, toggles and sliders.
class Selectable : public Component {
public:
    bool interactable = true;
    Image* targetGraphic = nullptr;
};

class Button : public Selectable {
public:
    std::vector<std::function<void()>> onClick;
    void AddListener(std::function<void()> fn) { onClick.push_back(std::move(fn)); }
    void RemoveAllListeners() { onClick.clear(); }
    void Click();
};

class ToggleGroup;

class Toggle : public Selectable {
public:
    bool isOn() const { return isOn_; }
    // Sends onValueChanged when the value changes; a group keeps one toggle on.
    void setIsOn(bool on);
    void setIsOnWithoutNotify(bool on) { isOn_ = on; }
    ToggleGroup* group = nullptr;
    Image* checkmark = nullptr;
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
    const std::vector<Toggle*>& toggles() const { return toggles_; }

private:
    std::vector<Toggle*> toggles_;
};

class Slider : public Selectable {
public:
    float minValue = 0.0f;
    float maxValue = 1.0f;
    float value() const { return value_; }
    void setValue(float v);
    void setValueWithoutNotify(float v);
    Image* fill = nullptr;
    Image* handle = nullptr;
    std::vector<std::function<void(float)>> onValueChanged;
    void AddListener(std::function<void(float)> fn) { onValueChanged.push_back(std::move(fn)); }

private:
    float value_ = 0.0f;
};

}  // namespace cs
