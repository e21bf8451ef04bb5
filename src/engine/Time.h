// Game time (scaled, stops at timeScale 0) and real time, advanced once per frame by the engine.
#pragma once

namespace cs {

class Time {
public:
    static inline float deltaTime = 0.0f;          // scaled
    static inline float unscaledDeltaTime = 0.0f;
    static inline float smoothDeltaTime = 0.0f;    // scaled, low-pass filtered
    static inline double time = 0.0;               // scaled seconds since start
    static inline double unscaledTime = 0.0;
    static inline double realtimeSinceStartup = 0.0;
    static inline float timeScale = 1.0f;
    static inline float fixedDeltaTime = 0.02f;
    static inline float fixedTime = 0.0f;
    static inline long frameCount = 0;
    static inline bool inFixedStep = false;
    // The game is out of the foreground (a full-screen ad has the screen, as it takes the app away
    // on a phone): game time stands still whatever timeScale says; real time runs on.
    static inline bool suspended = false;

    static void reset() {
        deltaTime = unscaledDeltaTime = smoothDeltaTime = 0.0f;
        time = unscaledTime = realtimeSinceStartup = 0.0;
        timeScale = 1.0f;
        fixedDeltaTime = 0.02f;
        fixedTime = 0.0f;
        frameCount = 0;
        inFixedStep = false;
        suspended = false;
    }
};

}  // namespace cs
