// Value animation: moves, turns, scales, shakes, fades, fills and plain floats over time, with
// easing, delay, loops and a completion call. A tween is tied to a target object and dies with it.
// Tweens advance after LateUpdate; one created during a frame first moves on the next frame.
#pragma once
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <vector>

#include "engine/Ref.h"

namespace cs {

class Transform;

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutCubic, InOutSine, OutBack, OutBounce };
enum class LoopType { Restart, Yoyo };

float applyEase(Ease e, float t);

class Tween {
public:
    Tween* SetEase(Ease e) { ease_ = e; return this; }
    Tween* SetDelay(float seconds) { delay_ = seconds; return this; }
    // loops = -1 repeats forever.
    Tween* SetLoops(int loops, LoopType type = LoopType::Restart) { loops_ = loops; loopType_ = type; return this; }
    // Real time ignores the time scale (pause panels, the splash bar).
    Tween* SetUpdate(bool realtime) { realtime_ = realtime; return this; }
    Tween* OnComplete(std::function<void()> fn) { onComplete_ = std::move(fn); return this; }
    Tween* OnUpdate(std::function<void()> fn) { onUpdate_ = std::move(fn); return this; }

    void Pause() { paused_ = true; }
    void Play() { paused_ = false; }
    bool isPlaying() const { return active_ && !paused_; }
    bool isActive() const { return active_; }
    // Stops it where it is; with complete, jumps to the end and calls onComplete.
    void Kill(bool complete = false);
    float duration() const { return duration_; }
    float elapsed() const { return elapsed_; }

    // Building blocks for the factories below.
    Tween(const Trackable* target, float duration, std::function<void()> capture, std::function<void(float)> apply);
    void advance(float scaledDt, float unscaledDt);
    bool targetAlive() const { return !target_.expired(); }
    const Trackable* targetKey() const { return key_; }
    bool fresh = true;

private:
    std::weak_ptr<char> target_;
    const Trackable* key_;
    float duration_;
    float delay_ = 0.0f;
    float elapsed_ = 0.0f;
    float delayElapsed_ = 0.0f;
    int loops_ = 1;
    LoopType loopType_ = LoopType::Restart;
    Ease ease_ = Ease::OutQuad;
    bool realtime_ = false;
    bool paused_ = false;
    bool active_ = true;
    bool started_ = false;
    std::function<void()> capture_;
    std::function<void(float)> apply_;
    std::function<void()> onComplete_;
    std::function<void()> onUpdate_;
};

using TweenPtr = std::shared_ptr<Tween>;

namespace Tweens {
TweenPtr Move(Transform* t, const glm::vec3& to, float duration);
TweenPtr LocalMove(Transform* t, const glm::vec3& to, float duration);
TweenPtr Rotate(Transform* t, const glm::vec3& eulerTo, float duration);       // shortest way
TweenPtr LocalRotate(Transform* t, const glm::vec3& eulerTo, float duration);  // shortest way
TweenPtr Scale(Transform* t, const glm::vec3& to, float duration);
// Wobbles the scale around its current value, settling back to it.
TweenPtr ShakeScale(Transform* t, float duration, float strength = 0.2f, int vibrato = 10);
// A float from `from` to `to` fed to `setter`; target decides the tween's lifetime.
TweenPtr Float(const Trackable* target, float from, float to, float duration, std::function<void(float)> setter);
// Along the points at constant speed; Pause()/Play() hold and resume it.
TweenPtr Path(Transform* t, std::vector<glm::vec3> points, float duration, bool orientToPath = true);

void Kill(const Trackable* target, bool complete = false);
// Called by the engine once per frame.
void UpdateAll(float scaledDt, float unscaledDt);
int activeCount();
void KillAll();
}  // namespace Tweens

}  // namespace cs
