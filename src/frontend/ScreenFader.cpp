/*
 * Tweens the alpha of one full-screen image and keeps a single fader alive across scenes. FadeIn,
 * FadeOut and FadeInOut all end up in fade(), which enables the image, tweens it and then runs the
 * caller's callback. FadeInOut does this from a coroutine, with one fade on either side of the
 * caller's action.
 */
#include "frontend/ScreenFader.h"

#include "engine/Scene.h"
#include "engine/Tween.h"

namespace cs {

void ScreenFader::Awake() {
    Transform* parent = transform()->parent();
    // The parent is kept or destroyed as a whole, so the fader is not parted from the object that
    // holds it.
    GameObject* holder = parent ? parent->gameObject() : gameObject();
    if (Instance && Instance.get() != this) {
        holder->Destroy();
        return;
    }
    Instance = this;
    SceneManager::DontDestroyOnLoad(holder);
    if (!_image) _image = GetComponent<Image>();
    if (_image) _image->setEnabled(false);
}

void ScreenFader::FadeIn(float duration, std::function<void()> onEnd, bool disableFaderOnEnd) {
    fade(0.0f, 1.0f, duration, std::move(onEnd), disableFaderOnEnd);
}

void ScreenFader::FadeOut(float duration, std::function<void()> onEnd, bool disableFaderOnEnd) {
    fade(1.0f, 0.0f, duration, std::move(onEnd), disableFaderOnEnd);
}

void ScreenFader::fade(float from, float to, float duration, std::function<void()> onEnd,
                       bool disableFaderOnEnd) {
    Image* img = _image.get();
    // Without an image the callback still runs, at once, so a caller that continues from it is not
    // left waiting.
    if (!img) {
        if (onEnd) onEnd();
        return;
    }
    img->setEnabled(true);
    img->color.a = from;
    // The callbacks test this Ref because the image may be destroyed before the tween ends.
    Ref<Image> ref = img;
    Tweens::Float(img, from, to, duration,
                  [ref](float a) {
                      if (ref) ref->color.a = a;
                  })
        ->SetEase(Ease::Linear)
        ->OnComplete([ref, onEnd = std::move(onEnd), disableFaderOnEnd] {
            if (disableFaderOnEnd && ref) ref->setEnabled(false);
            if (onEnd) onEnd();
        });
}

void ScreenFader::FadeInOut(float duration, float inBwDelay, std::function<void()> inBwAction,
                            std::function<void()> onEnd) {
    StartCoroutine(fadeInOut(duration, inBwDelay, std::move(inBwAction), std::move(onEnd)));
}

Sequence ScreenFader::fadeInOut(float duration, float inBwDelay, std::function<void()> inBwAction,
                                std::function<void()> onEnd) {
    const float half = duration * 0.5f;
    Ref<Image> ref = _image;
    fade(
        0.0f, 1.0f, half,
        [ref] {
            if (ref) ref->setEnabled(true);
        },
        false);
    // With a duration of 1 and inBwDelay of 0.2, the action runs after 0.7 s and the fade out
    // takes another 0.5 s.
    co_await Wait(half + inBwDelay);
    if (inBwAction) inBwAction();
    fade(1.0f, 0.0f, half, std::move(onEnd), true);
}

}  // namespace cs
