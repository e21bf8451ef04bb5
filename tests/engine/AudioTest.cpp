// Audio without a device: the null backend records what played, sounds end by real time, global
// pause holds them and silences the mix, and the synthesised clips stay inside full scale.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Audio.h"
#include "support/EngineFixture.h"

namespace cs {
namespace {

// Plays clips through an AudioSource or straight into the mixer, lets frames pass, then checks
// either the null backend's record of plays or the samples the mixer writes. The fixture resets
// the audio state once the engine is set up and again before it is torn down, so voices and
// recorded plays don't carry over between tests. A test that changes a sounding source runs a
// frame before it mixes, since the source's mute and volume are followed from the next frame on.
class AudioTest : public test::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Audio::resetForTests();
        SceneManager::Register("Sfx", [](Scene&) {});
        SceneManager::LoadSceneNow("Sfx");
        source = GameObject::Create("Car")->AddComponent<AudioSource>();
    }
    void TearDown() override {
        Audio::resetForTests();
        EngineFixture::TearDown();
    }
    AudioSource* source = nullptr;
};

TEST_F(AudioTest, NullBackendRecordsPlaysAndOneShots) {
    source->clip = AudioClips::get("engine");
    source->loop = true;
    source->volume = 0.5f;
    source->Play();
    source->PlayOneShot("horn", 0.8f);
    const auto& played = Audio::nullBackend()->played;
    ASSERT_EQ(played.size(), 2u);
    EXPECT_EQ(played[0].clip, "engine");
    EXPECT_EQ(played[0].source, "Car");
    EXPECT_TRUE(played[0].loop);
    EXPECT_FALSE(played[0].oneShot);
    EXPECT_EQ(played[1].clip, "horn");
    EXPECT_TRUE(played[1].oneShot);
    // The one-shot's scale multiplies the source's own volume: 0.5 x 0.8 = 0.4.
    EXPECT_FLOAT_EQ(played[1].volume, 0.4f);
    EXPECT_EQ(Audio::nullBackend()->count("horn"), 1);
}

TEST_F(AudioTest, SoundEndsAfterItsLengthLoopKeepsGoingStopEndsIt) {
    source->clip = AudioClips::get("coin");
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    runSeconds(source->clip->length() + 0.1);
    EXPECT_FALSE(source->isPlaying());

    source->clip = AudioClips::get("engine");
    source->loop = true;
    source->Play();
    // Three seconds is past the end of any clip, as the clip test below caps their length at 1 s,
    // so only looping can keep the source playing.
    runSeconds(3.0);
    EXPECT_TRUE(source->isPlaying());
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
}

// A source that fell silent costs the frame nothing, yet once played again it follows its mute and
// volume from the next frame on, as before.
TEST_F(AudioTest, ASourcePlayedAgainAfterFallingSilentFollowsMuteAndVolume) {
    auto peak = [] {
        std::vector<float> out(1024);
        Audio::mixer().mix(out.data(), static_cast<int>(out.size()));
        float m = 0;
        for (float s : out) m = std::max(m, std::abs(s));
        return m;
    };
    source->clip = AudioClips::get("engine");
    source->Play();
    runSeconds(source->clip->length() + 1.0);
    ASSERT_FALSE(source->isPlaying());
    source->loop = true;
    source->Play();
    frames(1);
    source->mute = true;
    frames(1);
    EXPECT_EQ(peak(), 0.0f);
    source->mute = false;
    source->volume = 0.5f;
    frames(1);
    EXPECT_GT(peak(), 0.0f);
}

TEST_F(AudioTest, ListenerPauseHoldsSoundsAndSilencesTheMix) {
    source->clip = AudioClips::get("win");
    source->Play();
    AudioListener::pause = true;
    runSeconds(source->clip->length() + 0.5);
    EXPECT_TRUE(source->isPlaying());
    // Filled with ones so that the zeros checked below must have been written by the mixer rather
    // than left over from the buffer's initial state.
    std::vector<float> out(512, 1.0f);
    Audio::mixer().mix(out.data(), static_cast<int>(out.size()));
    for (float s : out) ASSERT_EQ(s, 0.0f);
    source->PlayOneShot("click");
    EXPECT_TRUE(Audio::nullBackend()->played.back().listenerPaused);

    AudioListener::pause = false;
    // The pause held the clip at its start, so it still needs its whole length after resuming.
    runSeconds(source->clip->length() + 0.1);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(Audio::mixer().voiceCount(), 0);
}

TEST_F(AudioTest, MasterVolumeScalesTheMix) {
    auto peak = [](float volume) {
        // Earlier voices are dropped first, or clicks from previous calls would add up and the
        // peaks could not be compared.
        Audio::mixer().stopAll();
        AudioListener::volume = volume;
        Audio::mixer().play(AudioClips::get("click"), 1.0f, 1.0f, false);
        std::vector<float> out(2000);
        Audio::mixer().mix(out.data(), static_cast<int>(out.size()));
        float m = 0;
        for (float s : out) m = std::max(m, std::abs(s));
        return m;
    };
    float full = peak(1.0f);
    EXPECT_GT(full, 0.1f);
    EXPECT_NEAR(peak(0.5f), full * 0.5f, full * 0.02f);
    EXPECT_EQ(peak(0.0f), 0.0f);
}

TEST_F(AudioTest, ClipsAreShortAndNeverClipEvenWhenManyPlayAtOnce) {
    ASSERT_EQ(AudioClips::names().size(), 9u);
    for (const std::string& name : AudioClips::names()) {
        SCOPED_TRACE(name);
        auto clip = AudioClips::get(name);
        ASSERT_TRUE(clip);
        EXPECT_GT(clip->length(), 0.02f);
        EXPECT_LE(clip->length(), 1.0f);
        float m = 0;
        for (float s : clip->samples()) m = std::max(m, std::abs(s));
        EXPECT_LE(m, 0.9f);
        EXPECT_GT(m, 0.2f);
        // The voices are left playing so that all nine clips sound together in the mix below. With
        // each peak allowed up to 0.9, a plain sum could reach 8.1.
        Audio::mixer().play(clip, 1.0f, 1.0f, false);
    }
    EXPECT_FALSE(AudioClips::get("nope"));
    // Everything at once still stays inside full scale.
    std::vector<float> out(kAudioSampleRate / 2);
    Audio::mixer().mix(out.data(), static_cast<int>(out.size()));
    for (float s : out) ASSERT_LE(std::abs(s), 1.0f);
    // The engine loop joins without a jump.
    const auto& e = AudioClips::get("engine")->samples();
    // When the loop wraps, the last sample is followed by the first, so a gap between them would
    // be heard as a click.
    EXPECT_LT(std::abs(e.front() - e.back()), 0.05f);
}

}  // namespace
}  // namespace cs
