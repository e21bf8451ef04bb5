// The frame loop. One call to Engine::frame(dt) is one rendered frame:
//   input -> pending Start -> fixed physics steps (FixedUpdate, simulate, callbacks) -> Update
//   -> sequences and timers -> LateUpdate -> tweens -> render -> destroy queue -> scene switch.
// Devices and simulations plug in as systems, so the same loop runs headless and windowed.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace cs {

class Component;

// Where the last frame's time went, phase by phase (ms of wall time), filled only while
// Engine::measurePhases is on: the frame-stats report names what ran in its longest frames.
struct FramePhases {
    double input = 0, starts = 0, fixed = 0, update = 0, late = 0, render = 0, endOfFrame = 0;
    int fixedSteps = 0;
    int started = 0;  // components whose Start ran in this frame
    int sceneLoads = 0;  // scenes switched to at the end of this frame
};

class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    // After input, before any Update: UI hit-testing and widget events.
    virtual void afterInput() {}
    // One physics step of Time::fixedDeltaTime, after FixedUpdate.
    virtual void simulate(float /*dt*/) {}
    virtual void render() {}
};

class Engine {
public:
    static void addSystem(EngineSystem* s);
    static void removeSystem(EngineSystem* s);
    static void frame(float unscaledDt);
    // Most fixed steps taken in one frame; a slow frame drops the rest instead of spiralling.
    static inline int maxFixedStepsPerFrame = 8;
    // Engine state back to a fresh process: scenes, tweens, time, input. The scene registry stays.
    static void reset();
    // True between the start of a frame and its end-of-frame work.
    static bool inFrame() { return inFrame_; }
    static inline bool measurePhases = false;
    static const FramePhases& lastPhases() { return phases_; }

private:
    friend class Scene;
    friend class SceneManager;
    friend class Component;
    friend class GameObject;
    friend class AwakeBatch;
    // A component off its scene's roster got a sequence: it joins the roster next frame, and
    // when it was on the scene before this frame's snapshot its sequence still steps this frame.
    static void sequenceOffRoster(Component* c);
    // A component off its scene's roster may have become able to run (enabled, activated, awoken).
    static void mayRunOffRoster(Component* c);
    // Components are about to change scenes (the frame's snapshot order must not change with them).
    static void beforeComponentsMove();
    // The snapshot as every component of the loaded scenes, for the sequence pass.
    static void takeFullSnapshot();
    // An idle component off its roster has work again. It rejoins the roster, and gets this frame's
    // Update when the frame would have listed it had it stayed on: able to run when the Start pass
    // passed its place, and its place in the Update pass still to come.
    static void updaterWoken(Component* c);
    // An idle component off its roster is about to be enabled, disabled, activated or deactivated:
    // keeps whether it could run when the Start pass passed its place.
    static void beforeRunnableFlip(Component* c);
    static bool couldRunAtStartPass(const Component* c);
    // Where a component stands in this frame's lists: the active scene's components, then the
    // persistent scene's, each in creation order.
    static uint64_t listKey(const Component* c);

    static inline bool inFrame_ = false;
    static inline uint64_t snapshotSerial_ = 0;
    static inline bool startPassOpen_ = false;     // from the snapshot to the end of the Start pass
    static inline bool sequencePassOpen_ = false;  // from the snapshot to the end of the sequence pass
    static inline bool fullSnapshotTaken_ = false;
    enum class Pass { Outside, Input, Starts, Fixed, Update, AfterUpdate };
    static inline Pass pass_ = Pass::Outside;
    static inline const Component* starting_ = nullptr;  // the component whose Start is running
    static inline size_t updating_ = 0;                 // index in updateList_ of the Update running
    static inline std::vector<Component*> fullSnapshot_;
    static inline FramePhases phases_;
    static inline std::vector<EngineSystem*> systemsThisFrame_;
    static inline std::vector<class Component*> frameList_, updateList_, lateUpdateList_, fixedUpdateList_;
};

}  // namespace cs
