// Audio: clips synthesised at start-up, the AudioSource component, global pause and master volume.
// Mixing happens on the engine side (AudioMixer); a device backend only pulls mixed samples, and the
// null backend (the default, headless) records what played so tests can assert on it.
#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/Object.h"

namespace cs {

class AudioListener {
  public:
    static inline bool pause = false;
    static inline float volume = 1.0f;
};

inline constexpr int kAudioSampleRate = 44100;

// Mono float PCM at 44.1 kHz.
class AudioClip {
  public:
    AudioClip(std::string name, std::vector<float> samples)
        : name_(std::move(name)), samples_(std::move(samples)) {}
    const std::string& name() const { return name_; }
    const std::vector<float>& samples() const { return samples_; }
    float length() const { return static_cast<float>(samples_.size()) / kAudioSampleRate; }

  private:
    std::string name_;
    std::vector<float> samples_;
};

// The game's sounds, synthesised on first use: "click", "coin", "engine" (loops seamlessly),
// "horn", "hit", "splash", "win", "fail". Unknown names give null.
class AudioClips {
  public:
    static std::shared_ptr<const AudioClip> get(const std::string& name);
    static const std::vector<std::string>& names();
};

// What a backend hears about each started sound.
struct PlayedSound {
    std::string clip;
    std::string source;  // the playing object's name
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    bool oneShot = false;
    bool listenerPaused = false;  // AudioListener::pause was on when it started
};

class AudioBackend {
  public:
    virtual ~AudioBackend() = default;
    virtual void onPlay(const PlayedSound&) {}
    // True when a device thread pulls samples from the mixer itself; otherwise the engine advances
    // the mixer by real frame time so sounds still end.
    virtual bool pullsSamples() const { return false; }
};

class NullAudioBackend : public AudioBackend {
  public:
    // A headless session can run for hours: the record keeps the most recent plays only, far more
    // than any test looks at.
    static constexpr std::size_t kKeptPlays = 4096;
    std::vector<PlayedSound> played;
    void onPlay(const PlayedSound& s) override {
        if (played.size() >= 2 * kKeptPlays) played.erase(played.begin(), played.end() - kKeptPlays);
        played.push_back(s);
    }
    int count(const std::string& clip) const;
};

// Voices and mixing. Thread-safe: the device callback calls mix() while the game plays and stops.
class AudioMixer {
  public:
    int play(std::shared_ptr<const AudioClip> clip, float volume, float pitch, bool loop);
    void stop(int voice);
    void stopAll();
    bool isPlaying(int voice) const;
    void setVolume(int voice, float volume);
    void setPitch(int voice, float pitch);
    int voiceCount() const;
    // Mixes `frames` mono samples (AudioListener::pause gives silence and holds every voice;
    // AudioListener::volume scales; a soft limiter keeps the sum inside [-1, 1]).
    void mix(float* out, int frames);
    // Advances voices without output (no device).
    void advance(int frames);

  private:
    struct Voice {
        int id;
        std::shared_ptr<const AudioClip> clip;
        double pos = 0.0;
        float volume = 1.0f;
        float pitch = 1.0f;
        bool loop = false;
    };
    void render(float* out, int frames);
    mutable std::mutex mutex_;
    std::vector<Voice> voices_;
    int nextId_ = 1;
};

class Audio {
  public:
    // The default is a NullAudioBackend.
    static void setBackend(std::unique_ptr<AudioBackend> backend);
    static AudioBackend& backend();
    // The current backend if it is the null one (tests), else null.
    static NullAudioBackend* nullBackend();
    static AudioMixer& mixer();
    // A fresh null backend and no voices (tests, Engine resets).
    static void resetForTests();
};

class AudioSource : public Component {
  public:
    std::shared_ptr<const AudioClip> clip;
    bool loop = false;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool mute = false;
    bool playOnAwake = false;

    // Restarts the clip on this source's own voice.
    void Play();
    // Plays a clip over whatever this source plays; not stopped by Stop().
    void PlayOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale = 1.0f);
    void PlayOneShot(const std::string& clipName, float volumeScale = 1.0f) {
        PlayOneShot(AudioClips::get(clipName), volumeScale);
    }
    void Stop();
    bool isPlaying() const;

    void Awake() override;
    void Update() override;  // follows volume, pitch and mute changes
    void OnDisable() override;

  private:
    int voice_ = 0;
};

}  // namespace cs
