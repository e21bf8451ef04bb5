// Things on a parking-jam board that move by themselves apart from the pedestrians: the train on
// its track row, manholes that freeze while a vehicle is over them, and the decorative movers
// (scrolling textures, spinners, effects that start when shown).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Render.h"
#include "engine/Tween.h"

namespace cs {

class Animator;
class ParticleSystem;

// The train: a locomotive and carriages running along its track row, round and round. Its track
// marker sits beyond the board's -X end (yaw 90), so the row's centre and the board's half-width
// are read from where the marker stands.
class TrainHurdle : public Component {
  public:
    Material regularMaterial;
    Material transparentMaterial;
    // Carriage bodies whose look ChangeMaterial swaps.
    std::vector<Ref<MeshRenderer>> bodies;
    // Crossing lights, blinking while the train is near the board.
    std::vector<Ref<MeshRenderer>> lights;
    float speed = 14.0f;        // units per second along the row
    float runOut = 18.0f;       // how far beyond the marker (and its mirror) a run starts and ends
    float markerOffset = 6.0f;  // the marker stands this far beyond the board edge
    TweenPtr path;              // the looping path animation
    glm::vec3 trackStart{0.0f}, trackEnd{0.0f};
    float length = 11.8f;  // locomotive nose to the last carriage's tail

    void Start() override;
    void Update() override;
    // Crashes every swipeable vehicle the train touches, parked ones included.
    void FixedUpdate() override;
    void OnDestroy() override;

    // "transparent" or "opaque"; any other text changes nothing.
    void ChangeMaterial(const std::string& str);
    void Pause();
    void Play();
    bool isPlaying() const;
    // Where the train's nose will be `seconds` from now (the path is a constant-speed loop).
    float noseXIn(float seconds) const;

    // Length of one run and of the whole loop, for the autoplayer's look-ahead.
    float loopSeconds() const;

  private:
    bool started_ = false;
};

// Freezes its animation while a swipeable vehicle is over it; a vehicle that leaves already
// committed to its exit lets it go on 2 s later.
class ManHoleHandler : public Component {
  public:
    Ref<Animator> animator;
    Ref<GameObject> lid;  // turns and bobs while the animation plays

    void Start() override;
    void Update() override;
    void OnTriggerEnter(Collider* other) override;
    void OnTriggerStay(Collider* other) override;
    void OnTriggerExit(Collider* other) override;
    void EnableAnimatorAgain();

  private:
    float phase_ = 0.0f;
};

// Scrolls its renderer's texture sideways with game time (water, the exit road's markings).
class OffsetMovement : public Component {
  public:
    float scrollSpeed = 0.5f;
    Ref<MeshRenderer> rend;

    void Start() override;
    void Update() override;
};

class RotationController : public Component {
  public:
    float speedX = 20.0f, speedY = 40.0f, speedZ = 80.0f;  // degrees per second about its own axes
    Transform* tr = nullptr;

    void Awake() override;
    void Update() override;
};

// Plays its effect whenever its object is shown.
class ParticleEffect : public Component {
  public:
    Ref<ParticleSystem> ps;

    void OnEnable() override;
};

}  // namespace cs
