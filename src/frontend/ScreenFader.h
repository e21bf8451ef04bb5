// A full-screen image that fades in and out across scene loads. The first fader of the process
// keeps its canvas alive through scene changes; faders built by later scenes remove themselves.
#pragma once
#include <functional>

#include "engine/Object.h"
#include "engine/UI.h"

namespace cs {

class ScreenFader : public Component {
  public:
    static inline Ref<ScreenFader> Instance;
    Ref<Image> _image;

    void Awake() override;

    // Alpha 0 -> 1.
    void FadeIn(float duration, std::function<void()> onEnd = {}, bool disableFaderOnEnd = false);
    // Alpha 1 -> 0.
    void FadeOut(float duration, std::function<void()> onEnd = {}, bool disableFaderOnEnd = false);
    // In over half the duration, the in-between action once covered (plus inBwDelay), out over the other
    // half.
    void FadeInOut(float duration, float inBwDelay, std::function<void()> inBwAction,
                   std::function<void()> onEnd);

  private:
    void fade(float from, float to, float duration, std::function<void()> onEnd, bool disableFaderOnEnd);
    Sequence fadeInOut(float duration, float inBwDelay, std::function<void()> inBwAction,
                       std::function<void()> onEnd);
};

}  // namespace cs
