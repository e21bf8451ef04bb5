// A small GL window for renderer tests, on SDL's offscreen driver where there is no display.
#pragma once
#ifdef CURBSIDE_HAS_BACKENDS
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/backends/WindowBackend.h"

namespace cs::test {

inline std::unique_ptr<WindowBackend> openTestWindow(int width, int height, std::string* error,
                                                     bool keepLastFrame = true) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    WindowOptions o;
    o.width = width;
    o.height = height;
    o.vsync = false;
    o.keepLastFrame = keepLastFrame;
    return createWindowBackend(o, error);
}

}  // namespace cs::test
#endif
