// The device side of a windowed run: an SDL2 window with a GL 3.3 core context, input into the
// pointer abstraction, the renderer as an engine system, audio output, and screenshots.
// Only the app includes this; game code never sees SDL or GL.
#pragma once
#include <memory>
#include <string>

namespace cs {

struct WindowOptions {
    int width = 540;
    int height = 960;
    std::string title = "Curbside";
    bool vsync = true;
    // Pick the graphics quality for this machine (the player's stored choice, else a measured
    // default); benches and tests set their own.
    bool chooseQuality = false;
    // Lower the 3D render scale while frames run over budget (FrameRateGuard); off for benches and
    // tests, which measure or look at a fixed picture.
    bool frameRateGuard = false;
    // The UI font (TrueType); the game passes its setting in.
    std::string fontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    // Extra milliseconds of busy work per frame, to try the guard on a fast machine (0..200).
    double debugFrameCostMs = 0.0;
    // Keep each frame readable after it is presented, for saveScreenshot at any time. Without it
    // frames go straight into the window (cheaper) and saveScreenshot works only between a frame
    // and its present.
    bool keepLastFrame = true;
};

class WindowBackend {
public:
    virtual ~WindowBackend() = default;
    // Feeds pending window/mouse/touch/key events to Input; false once the window asks to close.
    virtual bool pumpEvents() = 0;
    // Swaps the frame drawn by the renderer system during Engine::frame.
    virtual void present() = 0;
    // Writes the last frame as PNG (see WindowOptions::keepLastFrame).
    virtual bool saveScreenshot(const std::string& path) = 0;
    // Monotonic seconds, for the frame time of a windowed run.
    virtual double now() = 0;
};

// Opens the window, registers the renderer and audio with the engine. Null and *error set on failure.
std::unique_ptr<WindowBackend> createWindowBackend(const WindowOptions& options, std::string* error);

}  // namespace cs
