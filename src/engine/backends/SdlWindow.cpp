// The SDL2 window backend: window and GL context, pointer and key events into Input, the GL
// renderer, SDL audio output pulling from the engine's mixer, and PNG screenshots.
#include <SDL.h>
#include <epoxy/gl.h>
#include <stb/stb_image_write.h>

#include <map>

#include "engine/Clipboard.h"
#include "engine/Audio.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Screen.h"
#include "engine/KeepScreenAwake.h"
#include "engine/backends/GlDriverModules.h"
#include "engine/backends/GlRenderer.h"
#include "engine/backends/WindowBackend.h"

namespace cs {
namespace {

// Marks audio as pulled: samples are fetched by audioCallback, not pushed through this object.
class SdlAudioBackend : public AudioBackend {
  public:
    bool pullsSamples() const override { return true; }
};

// Runs on SDL's audio thread. len counts bytes: a 512 sample mono buffer of floats is 2048 bytes
// and asks the mixer for 512.
void audioCallback(void*, Uint8* stream, int len) {
    Audio::mixer().mix(reinterpret_cast<float*>(stream), len / static_cast<int>(sizeof(float)));
}

// Owns the window, the GL context, the renderer and the audio device. open must succeed before
// events, frames or screenshots are handled, since those methods use window_ and renderer_
// directly.
class SdlWindowBackend : public WindowBackend {
  public:
    // Also cleans up after an open that stopped half way, hence the checks. Closing the device
    // ends the callbacks before the backend goes; the renderer is destroyed with its context
    // current so it can free GL objects, then the context, then the window.
    ~SdlWindowBackend() override {
        if (audio_) {
            SDL_CloseAudioDevice(audio_);
            Audio::setBackend(nullptr);
        }
        if (context_) {
            SDL_GL_MakeCurrent(window_, context_);
            renderer_.reset();
            SDL_GL_DeleteContext(context_);
        }
        if (window_) SDL_DestroyWindow(window_);
        Clipboard::setBackend({});
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_TIMER);
    }

    bool open(const WindowOptions& o, std::string* error) {
        // Touch and mouse are handled as separate events below; without these hints SDL could
        // synthesise one from the other and a press would arrive twice.
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0) return fail(error, "SDL video: ");
        // Context attributes count only when set before the window and context are created.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width,
                                   o.height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
        if (!window_) return fail(error, "window: ");
        Clipboard::setBackend({[](const std::string& text) { SDL_SetClipboardText(text.c_str()); },
                               [] {
                                   // SDL allocates this text and the caller must free it with
                                   // SDL_free; a null result becomes an empty string.
                                   char* t = SDL_GetClipboardText();
                                   std::string out = t ? t : "";
                                   SDL_free(t);
                                   return out;
                               }});
        context_ = SDL_GL_CreateContext(window_);
        if (!context_) return fail(error, "GL 3.3 core context: ");
        pinGlDriverModules();
        SDL_GL_MakeCurrent(window_, context_);
        // Asks the current context, so it has to follow SDL_GL_MakeCurrent. epoxy encodes 3.3 as
        // 33.
        if (epoxy_gl_version() < 33) {
            if (error) *error = "GL 3.3 needed, got " + std::to_string(epoxy_gl_version());
            return false;
        }
        SDL_GL_SetSwapInterval(o.vsync ? 1 : 0);
        int w = o.width, h = o.height;
        // The drawable can have more pixels than the window has points on a high-density display,
        // and Screen counts pixels.
        SDL_GL_GetDrawableSize(window_, &w, &h);
        Screen::width = w;
        Screen::height = h;
        renderer_ = std::make_unique<GlRenderer>();
        renderer_->setFontPath(o.fontPath);
        renderer_->resize(w, h);
        // SDL's offscreen driver has no display, so a frame is only ever drawn to be read; and its
        // window buffer reads back torn when the rasteriser is slow (under the thread sanitizer).
        const char* driver = SDL_GetCurrentVideoDriver();
        renderer_->setKeepLastFrame(o.keepLastFrame || (driver && std::string(driver) == "offscreen"));
        if (!renderer_->init(error)) {
            renderer_.reset();
            return false;
        }
        if (o.chooseQuality) renderer_->chooseQuality();
        renderer_->setFrameRateGuard(o.frameRateGuard);
        renderer_->setDebugFrameCost(o.debugFrameCostMs);
        // Missing audio only logs a warning and does not fail open.
        openAudio();
        Debug::Log(std::string("Renderer: ") + reinterpret_cast<const char*>(glGetString(GL_RENDERER)) +
                   ", GL " + reinterpret_cast<const char*>(glGetString(GL_VERSION)));
        return true;
    }

    // Drains the whole queue even after a quit event, so input in the same batch still reaches
    // Input.
    bool pumpEvents() override {
        SDL_Event e;
        bool keepOpen = true;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
                case SDL_QUIT:
                    keepOpen = false;
                    break;
                case SDL_WINDOWEVENT:
                    if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                        int w = 0, h = 0;
                        SDL_GL_GetDrawableSize(window_, &w, &h);
                        // toScreen and fingerPos scale by Screen, so it must be updated before
                        // later events in the queue are converted.
                        Screen::width = w;
                        Screen::height = h;
                        renderer_->resize(w, h);
                    }
                    break;
                case SDL_MOUSEBUTTONDOWN:
                    if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
                        // Makes moves count only during a drag, and lets a release through only
                        // after a press that was reported.
                        mouseDown_ = true;
                        Input::pointerDown(0, toScreen(e.button.x, e.button.y));
                    }
                    break;
                case SDL_MOUSEMOTION:
                    if (e.motion.which != SDL_TOUCH_MOUSEID && mouseDown_)
                        Input::pointerMove(0, toScreen(e.motion.x, e.motion.y));
                    break;
                case SDL_MOUSEBUTTONUP:
                    if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT &&
                        mouseDown_) {
                        mouseDown_ = false;
                        Input::pointerUp(0, toScreen(e.button.x, e.button.y));
                    }
                    break;
                case SDL_FINGERDOWN:
                    Input::pointerDown(fingerId(e.tfinger.fingerId), fingerPos(e));
                    break;
                case SDL_FINGERMOTION:
                    Input::pointerMove(fingerId(e.tfinger.fingerId), fingerPos(e));
                    break;
                case SDL_FINGERUP:
                    // The id is looked up before the erase; the other way round fingerId would
                    // register the lifted finger again.
                    Input::pointerUp(fingerId(e.tfinger.fingerId), fingerPos(e));
                    fingers_.erase(e.tfinger.fingerId);
                    break;
                case SDL_KEYDOWN:
                    if (!e.key.repeat) keyDown(e.key.keysym.sym);
                    break;
                default:
                    break;
            }
        }
        return keepOpen;
    }

    void present() override {
        // Has to come before the swap, which shows the window's back buffer.
        renderer_->blitToWindow();
        SDL_GL_SwapWindow(window_);
        if (const bool awake = KeepScreenAwake::wanted(); awake != screenKeptOn_) {
            awake ? SDL_DisableScreenSaver() : SDL_EnableScreenSaver();
            screenKeptOn_ = awake;
        }
    }

    bool saveScreenshot(const std::string& path) override {
        std::vector<uint8_t> px;
        int w = 0, h = 0;
        if (!renderer_->readLastFrame(px, w, h)) return false;
        return stbi_write_png(path.c_str(), w, h, 4, px.data(), w * 4) != 0;
    }

    double now() override {
        // Only differences between two calls mean anything; the counter's start is arbitrary.
        return static_cast<double>(SDL_GetPerformanceCounter()) /
               static_cast<double>(SDL_GetPerformanceFrequency());
    }

  private:
    // Reads SDL_GetError, so call it right after the SDL call that failed, before another replaces
    // the message.
    static bool fail(std::string* error, const char* what) {
        if (error) *error = std::string(what) + SDL_GetError();
        return false;
    }

    void openAudio() {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            Debug::LogWarning(std::string("No audio device (") + SDL_GetError() + "); sounds are silent");
            return;
        }
        SDL_AudioSpec want{}, have{};
        want.freq = kAudioSampleRate;
        want.format = AUDIO_F32SYS;
        want.channels = 1;
        want.samples = 512;
        want.callback = audioCallback;
        // The 0 for allowed changes makes SDL convert to the device's format itself, so
        // audioCallback gets mono floats at kAudioSampleRate.
        audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (!audio_) {
            Debug::LogWarning(std::string("No audio device (") + SDL_GetError() + "); sounds are silent");
            return;
        }
        // A device opens paused, so the backend is in place before the first callback asks for
        // samples.
        Audio::setBackend(std::make_unique<SdlAudioBackend>());
        SDL_PauseAudioDevice(audio_, 0);
    }

    glm::vec2 toScreen(int x, int y) const {
        // SDL counts from the top-left in window points; Input wants drawable pixels from the bottom-left.
        int ww = 1, wh = 1;
        SDL_GetWindowSize(window_, &ww, &wh);
        // For a 540 by 960 window with a 1080 by 1920 drawable, point (270,240) becomes
        // (540,1440). The max guards against dividing by a window size of 0.
        float sx = static_cast<float>(Screen::width) / static_cast<float>(std::max(1, ww));
        float sy = static_cast<float>(Screen::height) / static_cast<float>(std::max(1, wh));
        return {static_cast<float>(x) * sx, static_cast<float>(Screen::height) - static_cast<float>(y) * sy};
    }

    // SDL gives finger positions as fractions from the top left, so y is flipped: (0.5,0.25) on
    // 1080 by 1920 is (540,1440).
    glm::vec2 fingerPos(const SDL_Event& e) const {
        return {e.tfinger.x * static_cast<float>(Screen::width),
                (1.0f - e.tfinger.y) * static_cast<float>(Screen::height)};
    }

    // Maps SDL's finger ids to the smallest free pointer id and keeps it until the finger lifts.
    // With 1 and 2 down, lifting 1 gives the next finger 1 again.
    int fingerId(SDL_FingerID id) {
        auto it = fingers_.find(id);
        if (it != fingers_.end()) return it->second;
        int next = 1;  // 0 is the mouse
        // Tries 1, 2, 3 and so on until no entry holds the number; the break leaves before the
        // increment, so next is the free one.
        for (bool taken = true; taken; ++next) {
            taken = false;
            for (auto& [k, v] : fingers_)
                if (v == next) taken = true;
            if (!taken) break;
        }
        fingers_[id] = next;
        return next;
    }

    // Keys outside the table are ignored. The table is built at the first key press and kept.
    static void keyDown(SDL_Keycode k) {
        static const std::map<SDL_Keycode, Key> keys = {{SDLK_ESCAPE, Key::Escape},
                                                        {SDLK_AC_BACK, Key::Escape},
                                                        {SDLK_F1, Key::F1},
                                                        {SDLK_SPACE, Key::Space},
                                                        {SDLK_RETURN, Key::Enter},
                                                        {SDLK_LEFT, Key::Left},
                                                        {SDLK_RIGHT, Key::Right},
                                                        {SDLK_UP, Key::Up},
                                                        {SDLK_DOWN, Key::Down},
                                                        {SDLK_PAGEUP, Key::PageUp},
                                                        {SDLK_PAGEDOWN, Key::PageDown},
                                                        {SDLK_p, Key::P}};
        if (auto it = keys.find(k); it != keys.end()) Input::keyDown(it->second);
    }

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    // 0 means no device was opened; SDL does not hand it out as a valid id.
    SDL_AudioDeviceID audio_ = 0;
    std::unique_ptr<GlRenderer> renderer_;
    bool mouseDown_ = false;
    bool screenKeptOn_ = true;  // SDL keeps the screen on unless told otherwise
    std::map<SDL_FingerID, int> fingers_;
};

}  // namespace

// On failure the backend goes out of scope here, and its destructor releases whatever open had
// already created.
std::unique_ptr<WindowBackend> createWindowBackend(const WindowOptions& options, std::string* error) {
    auto backend = std::make_unique<SdlWindowBackend>();
    if (!backend->open(options, error)) return nullptr;
    return backend;
}

}  // namespace cs
