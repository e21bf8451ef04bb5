/*
 * Synthesises the game's sounds in code and plays them as voices in one shared mixer. AudioClips
 * builds a clip the first time its name is asked for, and AudioSource starts it in the mixer,
 * keeps the voice id and tells the backend. Voices move on in one of two ways: mix renders samples
 * for a backend that pulls them, while for other backends AudioClock calls advance once per
 * render. The mixer's mutex guards the voice list on both paths, so sources refer to voices by id
 * and hold no pointers into it.
 */
#include "engine/Audio.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "engine/Engine.h"
#include "engine/Time.h"

namespace cs {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kRate = static_cast<float>(kAudioSampleRate);

// ---- synthesis helpers ----

std::vector<float> buffer(float seconds) {
    return std::vector<float>(static_cast<size_t>(seconds * kRate), 0.0f);
}

// Attack/decay envelope; the short attack avoids clicks at the start.
float envelope(float t, float attack, float length, float decayPower = 2.0f) {
    // Past the attack only the decay counts: halfway through a 0.4 s sound with decayPower 2, the
    // level is (1 - 0.5)^2 = 0.25.
    if (t < 0 || t >= length) return 0.0f;
    float a = attack > 0 ? std::min(1.0f, t / attack) : 1.0f;
    float d = std::pow(1.0f - t / length, decayPower);
    return a * d;
}

// Adds to what the buffer already holds, so notes may overlap, and cuts off whatever would run
// past its end. The harmonics argument sets the second and third partials to a half and a quarter
// of itself: 0.4 gives 0.2 and 0.1.
void tone(std::vector<float>& out, float start, float length, float freq, float gain, float attack = 0.004f,
          float decayPower = 2.0f, float harmonics = 0.0f) {
    size_t s0 = static_cast<size_t>(start * kRate);
    size_t n = static_cast<size_t>(length * kRate);
    for (size_t i = 0; i < n && s0 + i < out.size(); ++i) {
        float t = static_cast<float>(i) / kRate;
        float ph = 2 * kPi * freq * t;
        float v = std::sin(ph) + harmonics * 0.5f * std::sin(2 * ph) + harmonics * 0.25f * std::sin(3 * ph);
        out[s0 + i] += gain * envelope(t, attack, length, decayPower) * v;
    }
}

// Deterministic noise: the clips sound the same on every run.
struct Noise {
    // The seed must not be zero: shifts and xors of zero give zero, and the generator would be
    // stuck there.
    uint32_t s = 0x1234567u;
    float next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        // Maps the 32-bit state to roughly -1 to 1; a state of 2147483648 gives 0.
        return static_cast<float>(s) / 2147483648.0f - 1.0f;
    }
};

void normalise(std::vector<float>& v, float peak) {
    float m = 0;
    for (float x : v) m = std::max(m, std::abs(x));
    // A silent buffer is left alone, which avoids dividing by zero.
    if (m > 0)
        for (float& x : v) x *= peak / m;
}

std::vector<float> makeClick() {
    auto v = buffer(0.05f);
    tone(v, 0, 0.05f, 1400, 1.0f, 0.001f, 4.0f);
    tone(v, 0, 0.03f, 2800, 0.3f, 0.001f, 4.0f);
    normalise(v, 0.6f);
    return v;
}

std::vector<float> makeCoin() {
    auto v = buffer(0.42f);
    tone(v, 0.0f, 0.12f, 987.8f, 0.8f, 0.002f, 1.5f, 0.4f);    // B5
    // Starts while the first note is still fading, and ends at 0.07 + 0.35 = 0.42 s, the length of
    // the buffer.
    tone(v, 0.07f, 0.35f, 1318.5f, 0.9f, 0.002f, 2.0f, 0.4f);  // E6
    normalise(v, 0.7f);
    return v;
}

std::vector<float> makeEngine() {
    // Exactly one second with whole cycles of every partial, so the loop point is seamless.
    auto v = buffer(1.0f);
    Noise noise;
    float lp = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        float t = static_cast<float>(i) / kRate;
        // Swings between 0.75 and 1.25 six times a second, and is applied to the 110 Hz partial
        // alone.
        float wobble = 1.0f + 0.25f * std::sin(2 * kPi * 6 * t);
        float x = std::sin(2 * kPi * 55 * t) * 0.6f + std::sin(2 * kPi * 110 * t) * 0.3f * wobble +
                  std::sin(2 * kPi * 165 * t) * 0.15f + std::sin(2 * kPi * 28 * t) * 0.2f;
        // One-pole low-pass: lp moves 5% of the way to each new noise sample, leaving a dull
        // rumble. A larger factor lets more hiss through, as in makeHit and makeSplash.
        lp += 0.05f * (noise.next() - lp);
        v[i] = x + lp * 0.6f;
    }
    normalise(v, 0.45f);
    return v;
}

std::vector<float> makeHorn() {
    auto v = buffer(0.4f);
    for (size_t i = 0; i < v.size(); ++i) {
        float t = static_cast<float>(i) / kRate;
        // Fades in over 15 ms and out over the last 50 ms, so neither end clicks; at t = 0.375 the
        // second factor is 0.5.
        float e = std::min(1.0f, t / 0.015f) * std::min(1.0f, (0.4f - t) / 0.05f);
        // Two slightly clipped tones a major third apart: a friendly car horn.
        float a = std::tanh(2.5f * std::sin(2 * kPi * 392 * t));
        float b = std::tanh(2.5f * std::sin(2 * kPi * 494 * t));
        v[i] = e * (a + b) * 0.5f;
    }
    normalise(v, 0.5f);
    return v;
}

std::vector<float> makeHit() {
    auto v = buffer(0.22f);
    Noise noise;
    float lp = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        float t = static_cast<float>(i) / kRate;
        float f = 140.0f - 80.0f * t / 0.22f;  // falling thump
        lp += 0.3f * (noise.next() - lp);
        v[i] = envelope(t, 0.002f, 0.22f, 3.0f) * (std::sin(2 * kPi * f * t) + 0.5f * lp);
    }
    normalise(v, 0.75f);
    return v;
}

std::vector<float> makeSplash() {
    auto v = buffer(0.6f);
    Noise noise;
    float lp = 0, hp = 0, prev = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        float t = static_cast<float>(i) / kRate;
        float n = noise.next();
        lp += 0.25f * (n - lp);
        // High-pass over the low-passed noise, so a middle band remains. It works on the change
        // since the last sample, so prev must be updated after this line.
        hp = 0.9f * (hp + lp - prev);
        prev = lp;
        float bubbles = std::sin(2 * kPi * (600 + 400 * std::sin(2 * kPi * 9 * t)) * t) * 0.15f;
        v[i] = envelope(t, 0.01f, 0.6f, 1.8f) * (hp + bubbles * (t > 0.1f ? 1.0f : 0.0f));
    }
    normalise(v, 0.6f);
    return v;
}

std::vector<float> makeWin() {
    // Notes start 0.11 s apart; the last runs from 0.33 to 0.88 s and so fits in the 0.9 s buffer.
    auto v = buffer(0.9f);
    const float notes[] = {523.3f, 659.3f, 784.0f, 1046.5f};  // C5 E5 G5 C6
    for (int i = 0; i < 4; ++i)
        tone(v, 0.11f * i, i == 3 ? 0.55f : 0.25f, notes[i], 0.7f, 0.004f, 1.6f, 0.35f);
    normalise(v, 0.7f);
    return v;
}

std::vector<float> makeFail() {
    auto v = buffer(0.75f);
    const float notes[] = {392.0f, 349.2f, 311.1f};  // G4 F4 Eb4, sinking
    for (int i = 0; i < 3; ++i) tone(v, 0.18f * i, i == 2 ? 0.4f : 0.2f, notes[i], 0.7f, 0.006f, 1.4f, 0.5f);
    normalise(v, 0.6f);
    return v;
}

std::vector<float> makeBump() {
    // Two soft low knocks, the second lower: "can't go", quiet enough to hear again and again.
    auto v = buffer(0.2f);
    tone(v, 0.0f, 0.08f, 220.0f, 0.8f, 0.006f, 2.5f, 0.3f);
    // Starts 10 ms after the first knock ends, so the two are heard apart.
    tone(v, 0.09f, 0.1f, 185.0f, 0.7f, 0.006f, 2.5f, 0.3f);
    normalise(v, 0.35f);
    return v;
}

// Adding a sound here is enough for both get and names to know it. The map is sorted, so names
// lists "bump" first and "win" last.
const std::map<std::string, std::function<std::vector<float>()>>& synths() {
    static const std::map<std::string, std::function<std::vector<float>()>> m = {
        {"click", makeClick}, {"coin", makeCoin}, {"engine", makeEngine},
        {"horn", makeHorn},   {"hit", makeHit},   {"splash", makeSplash},
        {"win", makeWin},     {"fail", makeFail}, {"bump", makeBump}};
    return m;
}

// Never left empty: it starts with a null backend and setBackend replaces a null argument with
// another, so backend() can dereference it unchecked.
std::unique_ptr<AudioBackend>& backendSlot() {
    static std::unique_ptr<AudioBackend> b = std::make_unique<NullAudioBackend>();
    return b;
}

// Without a device thread, sounds still have to end: advance the mixer by real frame time.
class AudioClock : public EngineSystem {
  public:
    void render() override {
        // A backend that pulls samples moves the voices on through mix; advancing here as well
        // would count the same time twice.
        if (Audio::backend().pullsSamples()) return;
        carry_ += static_cast<double>(Time::unscaledDeltaTime) * kAudioSampleRate;
        // Only whole frames can be advanced, so the fraction waits for the next call: 735.6
        // advances 735 and carries 0.6. Dropping it would make sounds end late.
        int frames = static_cast<int>(carry_);
        carry_ -= frames;
        if (frames > 0) Audio::mixer().advance(frames);
    }

  private:
    double carry_ = 0.0;
};

// The clock is static because the engine is given its address; repeated calls pass that same
// pointer.
void ensureClock() {
    static AudioClock clock;
    Engine::addSystem(&clock);
}

}  // namespace

// Each clip is synthesised once and then shared by its callers. An unknown name gives nullptr,
// which the mixer and the sources treat as nothing to play.
std::shared_ptr<const AudioClip> AudioClips::get(const std::string& name) {
    static std::map<std::string, std::shared_ptr<const AudioClip>> cache;
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    auto s = synths().find(name);
    if (s == synths().end()) return nullptr;
    auto clip = std::make_shared<const AudioClip>(name, s->second());
    cache[name] = clip;
    return clip;
}

const std::vector<std::string>& AudioClips::names() {
    static const std::vector<std::string> n = [] {
        std::vector<std::string> v;
        for (auto& [k, f] : synths()) v.push_back(k);
        return v;
    }();
    return n;
}

int NullAudioBackend::count(const std::string& clip) const {
    return static_cast<int>(
        std::count_if(played.begin(), played.end(), [&](const PlayedSound& s) { return s.clip == clip; }));
}

// ---- mixer ----

int AudioMixer::play(std::shared_ptr<const AudioClip> clip, float volume, float pitch, bool loop) {
    // Returns 0 for "no voice", which isPlaying reports as not playing. Refusing empty clips also
    // keeps a zero length out of the fmod in render.
    if (!clip || clip->samples().empty()) return 0;
    std::lock_guard lock(mutex_);
    Voice v;
    v.id = nextId_++;
    v.clip = std::move(clip);
    v.volume = volume;
    // The lower bound keeps the position moving forward, so a voice that does not loop is sure to
    // reach its end and be removed.
    v.pitch = std::clamp(pitch, 0.05f, 4.0f);
    v.loop = loop;
    voices_.push_back(std::move(v));
    return voices_.back().id;
}

// An id that no voice has any more removes nothing, so stopping a sound that has already ended is
// harmless.
void AudioMixer::stop(int voice) {
    std::lock_guard lock(mutex_);
    std::erase_if(voices_, [voice](const Voice& v) { return v.id == voice; });
}

void AudioMixer::stopAll() {
    std::lock_guard lock(mutex_);
    voices_.clear();
}

bool AudioMixer::isPlaying(int voice) const {
    if (voice <= 0) return false;
    std::lock_guard lock(mutex_);
    return std::any_of(voices_.begin(), voices_.end(), [voice](const Voice& v) { return v.id == voice; });
}

void AudioMixer::setVolume(int voice, float volume) {
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_)
        if (v.id == voice) v.volume = volume;
}

void AudioMixer::setPitch(int voice, float pitch) {
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_)
        if (v.id == voice) v.pitch = std::clamp(pitch, 0.05f, 4.0f);
}

int AudioMixer::voiceCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(voices_.size());
}

// Takes no lock itself: the caller must hold mutex_, as mix does. With a null out the voices still
// move on, but nothing is written.
void AudioMixer::render(float* out, int frames) {
    // Positions stay untouched while paused, so sounds resume where they stopped.
    if (AudioListener::pause) {
        if (out) std::fill(out, out + frames, 0.0f);
        return;
    }
    if (out) std::fill(out, out + frames, 0.0f);
    const float master = std::clamp(AudioListener::volume, 0.0f, 1.0f);
    for (Voice& v : voices_) {
        const auto& s = v.clip->samples();
        const double len = static_cast<double>(s.size());
        for (int i = 0; i < frames; ++i) {
            if (v.pos >= len) {
                if (!v.loop) break;
                // fmod keeps the fraction past the loop point: with 100 samples, position 101.5
                // becomes 1.5. Resetting to 0 would make the loop drift.
                v.pos = std::fmod(v.pos, len);
            }
            if (out) {
                size_t i0 = static_cast<size_t>(v.pos);
                // The neighbour for interpolation: after the last sample a loop takes the first
                // one, while a single play repeats the last, so the read stays in range.
                size_t i1 = i0 + 1 < s.size() ? i0 + 1 : (v.loop ? 0 : i0);
                float f = static_cast<float>(v.pos - static_cast<double>(i0));
                // Blends linearly between neighbours: position 10.25 takes three quarters of
                // sample 10 and one quarter of sample 11.
                out[i] += (s[i0] + (s[i1] - s[i0]) * f) * v.volume * master;
            }
            // Pitch is the step through the clip, so it changes length too: 2.0 sounds an octave
            // higher and lasts half as long.
            v.pos += v.pitch;
        }
    }
    std::erase_if(voices_, [](const Voice& v) {
        return !v.loop && v.pos >= static_cast<double>(v.clip->samples().size());
    });
    if (out)
        for (int i = 0; i < frames; ++i) {
            // Soft limiter: transparent for quiet sums, never past full scale for loud ones.
            float x = out[i];
            // The curve joins the straight part at 0.7 with the same slope, so there is no audible
            // kink; a sum of 1.0 comes out at about 0.93.
            out[i] = std::abs(x) < 0.7f
                         ? x
                         : std::copysign(0.7f + 0.3f * std::tanh((std::abs(x) - 0.7f) / 0.3f), x);
        }
}

void AudioMixer::mix(float* out, int frames) {
    std::lock_guard lock(mutex_);
    render(out, frames);
}

void AudioMixer::advance(int frames) {
    std::lock_guard lock(mutex_);
    if (AudioListener::pause) return;
    // Nobody listens: move every voice on in one step instead of sample by sample.
    for (Voice& v : voices_) {
        const double len = static_cast<double>(v.clip->samples().size());
        // At pitch 1.5, 800 frames move a voice on by 1200 samples, as render would in 800 single
        // steps.
        v.pos += v.pitch * static_cast<double>(frames);
        if (v.loop && len > 0 && v.pos >= len) v.pos = std::fmod(v.pos, len);
    }
    std::erase_if(voices_, [](const Voice& v) {
        return !v.loop && v.pos >= static_cast<double>(v.clip->samples().size());
    });
}

// ---- Audio ----

void Audio::setBackend(std::unique_ptr<AudioBackend> backend) {
    backendSlot() = backend ? std::move(backend) : std::make_unique<NullAudioBackend>();
}

AudioBackend& Audio::backend() {
    return *backendSlot();
}

// Gives nullptr when some other kind of backend is installed, so callers must check.
NullAudioBackend* Audio::nullBackend() {
    return dynamic_cast<NullAudioBackend*>(backendSlot().get());
}

AudioMixer& Audio::mixer() {
    static AudioMixer m;
    return m;
}

// Mixer, backend and listener settings are shared by the whole process and would otherwise carry
// over from one test to the next.
void Audio::resetForTests() {
    mixer().stopAll();
    setBackend(nullptr);
    AudioListener::pause = false;
    AudioListener::volume = 1.0f;
}

// ---- AudioSource ----

void AudioSource::Awake() {
    ensureClock();
    if (playOnAwake) Play();
}

void AudioSource::Play() {
    if (!clip) return;
    ensureClock();
    // A source follows one voice at a time, so replaying restarts the sound. Without this the old
    // voice would play on with its id lost.
    Audio::mixer().stop(voice_);
    // A muted source still starts its voice, at volume 0, so unmuting partway lets Update bring
    // the sound in at the right place. The backend is told the unmuted volume.
    voice_ = Audio::mixer().play(clip, mute ? 0.0f : volume, pitch, loop);
    Audio::backend().onPlay({clip->name(), name(), volume, pitch, loop, false, AudioListener::pause});
    // Update goes idle once a voice has ended; this wakes it to follow the new one.
    setIdle(false);
}

void AudioSource::PlayOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale) {
    if (!oneShot) return;
    ensureClock();
    // The voice id is dropped, so one-shots can overlap each other and the main sound, and Stop
    // does not end them.
    Audio::mixer().play(oneShot, mute ? 0.0f : volume * volumeScale, pitch, false);
    Audio::backend().onPlay(
        {oneShot->name(), name(), volume * volumeScale, pitch, false, true, AudioListener::pause});
}

void AudioSource::Stop() {
    Audio::mixer().stop(voice_);
    voice_ = 0;
}

bool AudioSource::isPlaying() const {
    return Audio::mixer().isPlaying(voice_);
}

void AudioSource::Update() {
    if (voice_ && isPlaying()) {
        Audio::mixer().setVolume(voice_, mute ? 0.0f : volume);
        Audio::mixer().setPitch(voice_, pitch);
    } else {
        // A voice that has ended never plays again (voices are never reused): nothing to follow
        // until the next Play. One-shots do not follow changes, so they need no Update.
        setIdle(true);
    }
}

// Ends the voice started by Play, loops included; one-shots already started play out.
void AudioSource::OnDisable() {
    Stop();
}

}  // namespace cs
