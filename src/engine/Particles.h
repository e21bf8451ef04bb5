// Particle systems: bursts of emoji-like icons, impact puffs and confetti. Simulated on the engine
// side from the scene's cosmetic random stream, so headless runs are reproducible; the renderer
// draws the live particles as camera-facing sprites.
#pragma once
#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/Color.h"
#include "engine/Object.h"
#include "engine/Random.h"

namespace cs {

struct Particle {
    glm::vec3 position{0.0f};  // world space
    glm::vec3 velocity{0.0f};
    float age = 0.0f;
    float lifetime = 1.0f;
    float startSize = 0.5f;
    float endSize = 0.5f;
    float rotation = 0.0f;  // degrees, in the screen plane
    float angularVelocity = 0.0f;
    Color color = Color::white();
    int icon = -1;  // index into ParticleSystem::icons; -1 = a plain soft dot
    float size() const { return startSize + (endSize - startSize) * (age / lifetime); }
};

enum class ParticlePreset { Emoji, Impact, Confetti };

class ParticleSystem : public Component {
  public:
    // Authored settings (the presets fill them in).
    int burstCount = 6;         // emitted by Play(), scaled by the quality level
    float emissionRate = 0.0f;  // particles per second while playing, for continuous effects
    float duration = 0.0f;      // seconds of continuous emission; 0 = until Stop()
    glm::vec2 lifetime{0.8f, 1.2f};
    glm::vec2 speed{1.0f, 2.0f};
    glm::vec2 startSize{0.4f, 0.6f};
    float endSizeFactor = 1.0f;  // end size = start size * this
    float spreadAngle = 35.0f;   // degrees around emitDirection
    glm::vec3 emitDirection{0.0f, 1.0f, 0.0f};
    float emitRadius = 0.1f;  // start positions inside a sphere around the transform
    float gravity = 0.0f;     // world units / s^2 downwards
    float drag = 0.0f;        // fraction of velocity lost per second
    glm::vec2 angularVelocity{0.0f, 0.0f};
    std::vector<Color> colors{Color::white()};  // one picked per particle
    std::vector<std::string> icons;             // one picked per particle; empty = soft dots
    bool fadeOut = true;                        // alpha to 0 over the last third of life
    bool playOnAwake = false;
    int maxParticles = 200;

    // Off: particles keep the place, speed and spin they were emitted with, while emission, ages,
    // lifetimes and counts stay exactly as with motion on. Where nothing draws at all
    // (`Looks::drawn` off, a headless run) none are emitted: systems still play and stop.
    static inline bool motionShown = true;

    // Sets the settings for one look; icon names are those of Icons ("angry", "heart", ...).
    void configure(ParticlePreset preset, const std::vector<std::string>& iconNames = {});

    void Play();   // a burst now, and continuous emission if emissionRate > 0
    void Stop();   // no new particles; live ones finish
    void Clear();  // everything gone now
    // count particles now (scaled by the quality level unless exact).
    void Emit(int count, bool exact = false);
    bool isPlaying() const { return playing_; }
    bool isAlive() const { return playing_ || !particles_.empty(); }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }
    // Replaces the scene's cosmetic stream for this system (tests, replays).
    void setSeed(uint64_t seed) {
        rng_.seed(seed);
        seeded_ = true;
    }
    // Advances the particles by dt seconds (the engine does it in Update with game time).
    void simulate(float dt);

    void Awake() override;
    void Update() override;

  private:
    struct SpawnFrame {
        glm::vec3 origin, axis, side, side2;
    };
    SpawnFrame spawnFrame() const;
    void spawnOne(const SpawnFrame& f);
    void updateIdle();
    Rng rng_{0};
    bool seeded_ = false;
    bool playing_ = false;
    float emitted_ = 0.0f;  // fractional carry of continuous emission
    float playTime_ = 0.0f;
    std::vector<Particle> particles_;
};

}  // namespace cs
