/*
 * Spawns sprite particles at a component's transform, then moves, ages and removes them on the
 * CPU. Emit and the continuous emission inside simulate both create particles through spawnFrame
 * and spawnOne, so the size cap and the random draws work alike for bursts and streams. The
 * playing flag and the particle list together decide whether the component is idle, so methods
 * that change either finish with updateIdle. Random values come from one stream per system, which
 * makes a run repeatable for the same seed, settings and steps.
 */
#include "engine/Particles.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

#include "engine/Quality.h"
#include "engine/Render.h"
#include "engine/Scene.h"
#include "engine/Time.h"

namespace cs {

// Leaves emissionRate, duration, maxParticles, fadeOut and playOnAwake as they were, so a system
// set to emit continuously still does so after a preset. The caller's icon names win; a preset
// adds its own only when the list is empty.
void ParticleSystem::configure(ParticlePreset preset, const std::vector<std::string>& iconNames) {
    icons = iconNames;
    switch (preset) {
        case ParticlePreset::Emoji:  // a few faces popping up and drifting, as a reaction
            burstCount = 3;
            lifetime = {0.9f, 1.3f};
            speed = {1.6f, 2.6f};
            startSize = {0.7f, 1.0f};
            endSizeFactor = 1.25f;
            spreadAngle = 30.0f;
            emitDirection = {0, 1, 0};
            emitRadius = 0.3f;
            gravity = 0.0f;
            drag = 1.6f;
            angularVelocity = {-40.0f, 40.0f};
            colors = {Color::white()};
            if (icons.empty()) icons = {"angry"};
            break;
        case ParticlePreset::Impact:  // soft grey puffs spreading low around a hit
            burstCount = 10;
            lifetime = {0.35f, 0.6f};
            speed = {2.0f, 4.0f};
            startSize = {0.35f, 0.55f};
            endSizeFactor = 2.2f;
            spreadAngle = 80.0f;
            emitDirection = {0, 1, 0};
            emitRadius = 0.2f;
            gravity = 0.0f;
            // With a step of 0.02 s, simulate keeps 1 - 5 * 0.02 = 0.9 of the velocity, so the
            // puffs start fast and soon stall.
            drag = 5.0f;
            angularVelocity = {-90.0f, 90.0f};
            colors = {Color(1, 1, 1, 0.85f), Color(0.9f, 0.9f, 0.92f, 0.8f)};
            if (icons.empty()) icons = {"puff"};
            break;
        case ParticlePreset::Confetti:  // bright paper squares thrown up, tumbling down
            burstCount = 60;
            lifetime = {1.6f, 2.4f};
            speed = {6.0f, 10.0f};
            startSize = {0.18f, 0.3f};
            endSizeFactor = 1.0f;
            spreadAngle = 40.0f;
            emitDirection = {0, 1, 0};
            emitRadius = 0.4f;
            gravity = 9.0f;
            drag = 1.2f;
            angularVelocity = {-360.0f, 360.0f};
            colors = {Color::rgb255(255, 87, 87),   Color::rgb255(255, 196, 0),
                      Color::rgb255(72, 199, 116),  Color::rgb255(64, 156, 255),
                      Color::rgb255(186, 104, 255), Color::rgb255(255, 138, 201)};
            if (icons.empty()) icons = {"square"};
            break;
    }
}

void ParticleSystem::Awake() {
    // A seed given through setSeed before this point is kept. Seeding must come before Play below,
    // which already draws from the stream.
    if (!seeded_) {
        Scene* s = gameObject()->scene();
        rng_.seed(s ? s->cosmeticRng.next() : 0x5EEDull);
    }
    if (playOnAwake) Play();
}

// Restarts the clock and the emission carry but keeps particles still alive from an earlier play;
// call Clear first for an empty start.
void ParticleSystem::Play() {
    playing_ = true;
    playTime_ = 0.0f;
    emitted_ = 0.0f;
    Emit(burstCount);
    if (emissionRate <= 0.0f) playing_ = false;  // a burst is over as soon as it is out
    updateIdle();
}

void ParticleSystem::Stop() {
    playing_ = false;
    updateIdle();
}

void ParticleSystem::Clear() {
    particles_.clear();
    updateIdle();
}

void ParticleSystem::updateIdle() { setIdle(!playing_ && particles_.empty()); }

void ParticleSystem::Emit(int count, bool exact) {
    // Where nothing draws, no particle is ever seen: playing and stopping go on, emitting none.
    if (count <= 0 || !Looks::drawn) return;
    // Rounds after scaling but emits at least one: 3 at a multiplier of 0.5 gives 2, and 1 at 0.25
    // gives 1 instead of 0. Whatever exceeds maxParticles is dropped, not queued.
    int n = exact ? count
                  : std::max(1, static_cast<int>(std::lround(count * QualitySettings::particleMultiplier())));
    if (static_cast<int>(particles_.size()) < maxParticles) {
        const SpawnFrame f = spawnFrame();
        for (int i = 0; i < n && static_cast<int>(particles_.size()) < maxParticles; ++i) spawnOne(f);
    }
    updateIdle();
}

// What every particle of one emission shares: the emitter's place and the cone's axes.
ParticleSystem::SpawnFrame ParticleSystem::spawnFrame() const {
    SpawnFrame f;
    f.origin = transform()->position();
    f.axis = glm::length(emitDirection) > 0 ? glm::normalize(emitDirection) : glm::vec3(0, 1, 0);
    // The helper vector must not be parallel to the axis, or the cross product shrinks to zero and
    // cannot be normalized. A steep axis such as (0, 1, 0) therefore uses X, giving side (0, 0,
    // -1).
    f.side = std::abs(f.axis.y) < 0.9f ? glm::normalize(glm::cross(f.axis, glm::vec3(0, 1, 0)))
                                       : glm::normalize(glm::cross(f.axis, glm::vec3(1, 0, 0)));
    f.side2 = glm::cross(f.axis, f.side);
    return f;
}

// The order of the random draws is part of the result: adding or moving one changes every later
// particle for a given seed.
void ParticleSystem::spawnOne(const SpawnFrame& f) {
    Particle p;
    glm::vec3 jitter(rng_.range(-1.0f, 1.0f), rng_.range(-1.0f, 1.0f), rng_.range(-1.0f, 1.0f));
    if (glm::length(jitter) > 1.0f) jitter = glm::normalize(jitter);
    p.position = f.origin + jitter * emitRadius;
    // A direction inside the cone around emitDirection.
    const glm::vec3& axis = f.axis;
    const glm::vec3& side = f.side;
    const glm::vec3& side2 = f.side2;
    // The square root spreads directions evenly over the cone instead of crowding its centre: a
    // draw of 0.25 tilts by half of spreadAngle.
    float tilt = glm::radians(spreadAngle) * std::sqrt(rng_.value());
    float turn = rng_.range(0.0f, glm::two_pi<float>());
    glm::vec3 dir = axis * std::cos(tilt) + (side * std::cos(turn) + side2 * std::sin(turn)) * std::sin(tilt);
    p.velocity = dir * rng_.range(speed.x, speed.y);
    // The floor keeps Particle::size() from dividing by zero.
    p.lifetime = std::max(0.01f, rng_.range(lifetime.x, lifetime.y));
    p.startSize = rng_.range(startSize.x, startSize.y);
    p.endSize = p.startSize * endSizeFactor;
    p.rotation = rng_.range(-15.0f, 15.0f);
    p.angularVelocity = rng_.range(angularVelocity.x, angularVelocity.y);
    // The integer range must exclude its upper end, or the index would run past the list.
    p.color = colors.empty() ? Color::white()
                             : colors[static_cast<size_t>(rng_.range(0, static_cast<int>(colors.size())))];
    p.icon = icons.empty() ? -1 : rng_.range(0, static_cast<int>(icons.size()));
    particles_.push_back(p);
}

void ParticleSystem::simulate(float dt) {
    // A board keeps hundreds of stopped, empty systems (dust, sparks, trails) waiting for a play:
    // idle, the frame leaves them out until one plays.
    if (!playing_ && particles_.empty()) {
        setIdle(true);
        return;
    }
    if (dt <= 0.0f) return;
    if (playing_) {
        playTime_ += dt;
        // The fraction carries over: 30 per second for 0.05 s adds 1.5, so one particle spawns and
        // 0.5 waits for the next step.
        if (Looks::drawn) emitted_ += emissionRate * QualitySettings::particleMultiplier() * dt;
        if (emitted_ >= 1.0f) {
            const SpawnFrame f = spawnFrame();
            while (emitted_ >= 1.0f) {
                emitted_ -= 1.0f;
                // At the cap the carry is still used up, so no backlog bursts out when room
                // appears.
                if (static_cast<int>(particles_.size()) < maxParticles) spawnOne(f);
            }
        }
        if (duration > 0.0f && playTime_ >= duration) playing_ = false;
    }
    // Clamped so that a long step stops a particle instead of reversing it: drag 5 over 0.3 s
    // would give -0.5.
    const float keep = std::max(0.0f, 1.0f - drag * dt);
    const bool move = motionShown;
    // Particles age in place; the few whose life ends in a frame leave gaps that the runs of live
    // ones after them close up, run by run, in order.
    std::size_t alive = 0, runStart = 0;
    const std::size_t n = particles_.size();
    // Taken after emission, because a push_back in spawnOne can move the storage.
    Particle* const ps = particles_.data();
    for (std::size_t i = 0; i < n; ++i) {
        Particle& p = ps[i];
        p.age += dt;
        if (move) {
            p.velocity.y -= gravity * dt;
            p.velocity *= keep;
            p.position += p.velocity * dt;
            p.rotation += p.angularVelocity * dt;
        }
        if (p.age < p.lifetime) continue;
        // With particles 0 to 4 and 1 and 3 expired, 2 moves to slot 1 here and the copy after the
        // loop moves 4 to slot 2, leaving three. The target lies before the source, so a forward
        // copy is correct.
        if (runStart != alive) std::copy(ps + runStart, ps + i, ps + alive);
        alive += i - runStart;
        runStart = i + 1;
    }
    if (runStart != alive) std::copy(ps + runStart, ps + n, ps + alive);
    alive += n - runStart;
    particles_.resize(alive);
    updateIdle();
}

void ParticleSystem::Update() {
    simulate(Time::deltaTime);
}

}  // namespace cs
