/*
 * Runs animations as progress from 0 to 1 that is eased and handed to an apply function. A factory
 * supplies that function and, where the start has to be read from the object, a capture that reads
 * it, then puts the tween in one shared list. UpdateAll walks the list, lets advance() turn frame
 * time into progress, and afterwards removes the tweens that ended. A tween whose target is gone
 * ends without any callback.
 */
#include "engine/Tween.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/Object.h"

namespace cs {

float applyEase(Ease e, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (e) {
        case Ease::Linear: return t;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
        case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: return 1 - std::pow(1 - t, 3.0f);
        case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
        case Ease::InOutSine: return -(std::cos(std::numbers::pi_v<float> * t) - 1) / 2;
        // Overshoots before settling: t = 0.5 gives about 1.09, so an apply function must accept
        // values above 1.
        case Ease::OutBack: {
            const float c1 = 1.70158f, c3 = c1 + 1;
            return 1 + c3 * std::pow(t - 1, 3.0f) + c1 * std::pow(t - 1, 2.0f);
        }
        // Four arcs of one parabola, each shifted to its own low point; the first reaches 1 at t =
        // 1/2.75, because 2.75 squared is 7.5625.
        case Ease::OutBounce: {
            const float n1 = 7.5625f, d1 = 2.75f;
            if (t < 1 / d1) return n1 * t * t;
            if (t < 2 / d1) { t -= 1.5f / d1; return n1 * t * t + 0.75f; }
            if (t < 2.5f / d1) { t -= 2.25f / d1; return n1 * t * t + 0.9375f; }
            t -= 2.625f / d1;
            return n1 * t * t + 0.984375f;
        }
    }
    return t;
}

// The weak token tells whether the target still exists, while the raw key is kept for comparison
// in Kill(). A null target leaves the token empty, so such a tween ends on its first advance.
Tween::Tween(const Trackable* target, float duration, std::function<void()> capture,
             std::function<void(float)> apply)
    : target_(target ? target->lifeToken() : std::weak_ptr<char>()),
      key_(target),
      duration_(std::max(0.0f, duration)),
      capture_(std::move(capture)),
      apply_(std::move(apply)) {}

void Tween::Kill(bool complete) {
    if (!active_) return;
    active_ = false;
    if (complete && targetAlive()) {
        // A tween killed during its delay has not read its start value yet, and apply_ may blend
        // from it.
        if (!started_ && capture_) capture_();
        apply_(applyEase(ease_, loopType_ == LoopType::Yoyo && loops_ % 2 == 0 ? 0.0f : 1.0f));
        if (onComplete_) onComplete_();
    }
}

void Tween::advance(float scaledDt, float unscaledDt) {
    if (!active_ || paused_) return;
    if (!targetAlive()) {
        active_ = false;
        return;
    }
    float dt = realtime_ ? unscaledDt : scaledDt;
    if (delayElapsed_ < delay_) {
        delayElapsed_ += dt;
        if (delayElapsed_ < delay_) return;
        // The part of the frame beyond the delay counts as motion: a 0.1 s delay and two 0.06 s
        // frames leave 0.02 s.
        dt = delayElapsed_ - delay_;
    }
    if (!started_) {
        started_ = true;
        if (capture_) capture_();
    }
    elapsed_ += dt;
    // Keeps the divisions below defined for a zero duration; a single loop then finishes on this
    // first advance.
    const float d = duration_ > 0 ? duration_ : 1e-6f;
    // Frame times summed in float fall a hair short of the duration; don't lose the last frame to it.
    int loopIndex = static_cast<int>((elapsed_ + 1e-5f) / d);
    bool finished = loops_ >= 0 && loopIndex >= std::max(1, loops_);
    float local;
    if (finished) {
        loopIndex = std::max(1, loops_) - 1;
        local = 1.0f;
    } else {
        local = (elapsed_ - static_cast<float>(loopIndex) * d) / d;
    }
    // Odd yoyo loops run backwards: with a duration of 1, elapsed 1.25 is loop 1 at 0.25, eased at
    // 0.75.
    bool reversed = loopType_ == LoopType::Yoyo && loopIndex % 2 == 1;
    apply_(applyEase(ease_, reversed ? 1.0f - local : local));
    if (onUpdate_) onUpdate_();
    if (finished) {
        active_ = false;
        if (onComplete_) onComplete_();
    }
}

namespace Tweens {
namespace {
std::vector<TweenPtr>& all() {
    static std::vector<TweenPtr> v;
    return v;
}
TweenPtr add(TweenPtr t) {
    all().push_back(t);
    return t;
}
// q and -q are the same rotation; a negative dot means the other sign lies closer, so a 270 degree
// turn becomes 90 the other way.
glm::quat shortestTo(const glm::quat& from, glm::quat to) {
    if (glm::dot(from, to) < 0) to = -to;
    return to;
}
}  // namespace

// Both lambdas share one heap slot: capture fills it when motion starts, after any delay, and
// apply reads it each step. The tween is keyed on the game object, so Kill() needs that pointer,
// not the transform.
TweenPtr Move(Transform* t, const glm::vec3& to, float duration) {
    auto from = std::make_shared<glm::vec3>();
    return add(std::make_shared<Tween>(
        t->gameObject(), duration, [t, from] { *from = t->position(); },
        [t, from, to](float k) { t->setPosition(glm::mix(*from, to, k)); }));
}

TweenPtr LocalMove(Transform* t, const glm::vec3& to, float duration) {
    auto from = std::make_shared<glm::vec3>();
    return add(std::make_shared<Tween>(
        t->gameObject(), duration, [t, from] { *from = t->localPosition(); },
        [t, from, to](float k) { t->setLocalPosition(glm::mix(*from, to, k)); }));
}

TweenPtr Rotate(Transform* t, const glm::vec3& eulerTo, float duration) {
    auto from = std::make_shared<glm::quat>();
    glm::quat target = eulerToQuat(eulerTo);
    return add(std::make_shared<Tween>(
        t->gameObject(), duration, [t, from] { *from = t->rotation(); },
        [t, from, target](float k) { t->setRotation(glm::slerp(*from, shortestTo(*from, target), k)); }));
}

TweenPtr LocalRotate(Transform* t, const glm::vec3& eulerTo, float duration) {
    auto from = std::make_shared<glm::quat>();
    glm::quat target = eulerToQuat(eulerTo);
    return add(std::make_shared<Tween>(
        t->gameObject(), duration, [t, from] { *from = t->localRotation(); },
        [t, from, target](float k) { t->setLocalRotation(glm::slerp(*from, shortestTo(*from, target), k)); }));
}

TweenPtr Scale(Transform* t, const glm::vec3& to, float duration) {
    auto from = std::make_shared<glm::vec3>();
    return add(std::make_shared<Tween>(
        t->gameObject(), duration, [t, from] { *from = t->localScale(); },
        [t, from, to](float k) { t->setLocalScale(glm::mix(*from, to, k)); }));
}

TweenPtr ShakeScale(Transform* t, float duration, float strength, int vibrato) {
    auto base = std::make_shared<glm::vec3>();
    auto tw = std::make_shared<Tween>(
        t->gameObject(), duration, [t, base] { *base = t->localScale(); },
        [t, base, strength, vibrato](float k) {
            float decay = 1.0f - k;
            // Strength 0.2 and vibrato 10 give a factor of 1.195 at k = 0.025; at k = 1 the decay
            // is 0, which restores the base scale.
            float wave = std::sin(k * static_cast<float>(vibrato) * 2.0f * std::numbers::pi_v<float>);
            t->setLocalScale(*base * (1.0f + strength * decay * wave));
        });
    tw->SetEase(Ease::Linear);
    return add(tw);
}

TweenPtr Float(const Trackable* target, float from, float to, float duration, std::function<void(float)> setter) {
    return add(std::make_shared<Tween>(target, duration, nullptr,
                                       [from, to, setter](float k) { setter(from + (to - from) * k); }));
}

TweenPtr Path(Transform* t, std::vector<glm::vec3> points, float duration, bool orient) {
    std::vector<float> cum{0.0f};
    // Running length at each point, so progress maps to distance and long segments get more time
    // than short ones.
    for (size_t i = 1; i < points.size(); ++i) cum.push_back(cum.back() + glm::length(points[i] - points[i - 1]));
    auto tw = std::make_shared<Tween>(t->gameObject(), duration, nullptr, [t, points, cum, orient](float k) {
        if (points.empty()) return;
        if (points.size() == 1 || cum.back() <= 0) {
            t->setPosition(points.front());
            return;
        }
        float s = k * cum.back();
        size_t i = 1;
        while (i + 1 < points.size() && cum[i] < s) ++i;
        float seg = cum[i] - cum[i - 1];
        float u = seg > 0 ? (s - cum[i - 1]) / seg : 1.0f;
        t->setPosition(glm::mix(points[i - 1], points[i], u));
        glm::vec3 dir = points[i] - points[i - 1];
        if (orient && glm::length(dir) > 1e-5f) t->LookAt(t->position() + dir);
    });
    tw->SetEase(Ease::Linear);
    return add(tw);
}

void Kill(const Trackable* target, bool complete) {
    // Copy: a completion callback may start or kill tweens.
    auto list = all();
    for (auto& t : list)
        if (t->targetKey() == target) t->Kill(complete);
}

void UpdateAll(float scaledDt, float unscaledDt) {
    auto& v = all();
    // Tweens added by callbacks lie past n and wait for the next call; the second loop test covers
    // a callback that empties the list.
    size_t n = v.size();
    for (size_t i = 0; i < n && i < v.size(); ++i) {
        TweenPtr t = v[i];  // keep alive through callbacks
        if (t->fresh) {
            t->fresh = false;
            continue;
        }
        t->advance(scaledDt, unscaledDt);
    }
    // Without this, a tween born in a callback above would sit out the next frame too.
    for (size_t i = n; i < v.size(); ++i) v[i]->fresh = false;
    std::erase_if(v, [](const TweenPtr& t) { return !t->isActive(); });
}

int activeCount() {
    int n = 0;
    for (auto& t : all()) n += t->isActive();
    return n;
}

void KillAll() { all().clear(); }

}  // namespace Tweens
}  // namespace cs
