// Particle systems are cosmetic but reproducible: the same scene seed gives the same particles, and
// the quality level scales how many are emitted.
#include <gtest/gtest.h>

#include "engine/Particles.h"
#include "engine/Quality.h"
#include "support/EngineFixture.h"

namespace cs {
namespace {

class ParticlesTest : public test::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        QualitySettings::SetQualityLevel(2);
        SceneManager::Register("FX", [](Scene& s) {
            s.cosmeticRng.seed(seed);
            GameObject* go = GameObject::Create("Confetti");
            go->transform()->setLocalPosition({1, 2, 3});
            go->AddComponent<ParticleSystem>()->configure(ParticlePreset::Confetti);
        });
    }
    void TearDown() override {
        QualitySettings::SetQualityLevel(2);
        EngineFixture::TearDown();
    }
    // Loads the scene fresh, plays the burst and returns the particles after `n` frames.
    std::vector<Particle> run(int n) {
        SceneManager::LoadSceneNow("FX");
        auto* ps = GameObject::Find("Confetti")->GetComponent<ParticleSystem>();
        ps->Play();
        frames(n);
        return ps->particles();
    }
    static inline uint64_t seed = 7;
};

TEST_F(ParticlesTest, SameSceneSeedGivesIdenticalParticles) {
    auto a = run(20);
    Engine::reset();
    auto b = run(20);
    ASSERT_FALSE(a.empty());
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].position, b[i].position);
        EXPECT_EQ(a[i].color, b[i].color);
        EXPECT_EQ(a[i].rotation, b[i].rotation);
    }
    Engine::reset();
    seed = 8;
    auto c = run(20);
    seed = 7;
    ASSERT_FALSE(c.empty());
    EXPECT_NE(a[0].position, c[0].position);
}

TEST_F(ParticlesTest, QualityLevelScalesTheBurst) {
    const int authored = 60;
    int counts[3];
    for (int level = 0; level <= 2; ++level) {
        Engine::reset();
        QualitySettings::SetQualityLevel(level);
        counts[level] = static_cast<int>(run(0).size());
    }
    EXPECT_EQ(counts[2], authored);
    EXPECT_LT(counts[0], counts[1]);
    EXPECT_LT(counts[1], counts[2]);
    EXPECT_GT(counts[0], 0);
}

TEST_F(ParticlesTest, BurstFallsUnderGravityAndDiesAfterItsLifetime) {
    auto early = run(1);
    ASSERT_FALSE(early.empty());
    auto* ps = GameObject::Find("Confetti")->GetComponent<ParticleSystem>();
    EXPECT_FALSE(ps->isPlaying());  // a burst, no continuous emission
    runSeconds(0.6);
    float vyBefore = ps->particles().front().velocity.y;
    runSeconds(0.3);
    EXPECT_LT(ps->particles().front().velocity.y, vyBefore);
    runSeconds(ps->lifetime.y + 0.1f);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isAlive());
}

TEST_F(ParticlesTest, ContinuousEmissionStopsAfterItsDurationAndRespectsTheCap) {
    SceneManager::LoadSceneNow("FX");
    auto* ps = GameObject::Find("Confetti")->GetComponent<ParticleSystem>();
    ps->burstCount = 0;
    ps->emissionRate = 100;
    ps->duration = 1.0f;
    ps->lifetime = {5, 5};
    ps->maxParticles = 40;
    ps->Play();
    runSeconds(0.2);
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_NEAR(ps->particleCount(), 20, 2);
    runSeconds(1.0);
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_EQ(ps->particleCount(), 40);
}

}  // namespace
}  // namespace cs
