// Particle systems are cosmetic but reproducible: the same scene seed gives the same particles, and
// the quality level scales how many are emitted.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <tuple>

#include "engine/Particles.h"
#include "engine/Quality.h"
#include "engine/Render.h"
#include "engine/Sequence.h"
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
        ParticleSystem::motionShown = true;
        Looks::drawn = true;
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

// Where nothing draws, a system plays, stops on time and goes idle as it would, emitting nothing.
TEST_F(ParticlesTest, WhereNothingDrawsASystemPlaysAndStopsButEmitsNothing) {
    for (const bool drawn : {true, false}) {
        Looks::drawn = drawn;
        SceneManager::LoadSceneNow("FX");
        auto* ps = GameObject::Find("Confetti")->GetComponent<ParticleSystem>();
        ps->emissionRate = 60.0f;
        ps->duration = 0.5f;
        ps->lifetime = {0.2f, 0.2f};
        ps->Play();
        frames(15);
        EXPECT_TRUE(ps->isPlaying()) << drawn;
        EXPECT_EQ(ps->particleCount() > 0, drawn);
        frames(30);
        EXPECT_FALSE(ps->isPlaying()) << drawn;
        EXPECT_FALSE(ps->isAlive()) << drawn;
        Engine::reset();
    }
}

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

// Without motion (nothing draws them) particles stay where they were emitted, but they are emitted,
// age and die on the very same frames: counts, bursts ending and continuous emission are unchanged.
TEST_F(ParticlesTest, WithoutMotionParticlesStayPutButLiveAndDieOnTheSameFrames) {
    auto history = [&](bool motion) {
        ParticleSystem::motionShown = motion;
        Engine::reset();
        SceneManager::LoadSceneNow("FX");
        auto* ps = GameObject::Find("Confetti")->GetComponent<ParticleSystem>();
        ps->emissionRate = 30;
        ps->duration = 0.5f;
        ps->maxParticles = 70;
        std::vector<std::vector<std::pair<float, float>>> frames;  // age and lifetime of each particle
        std::vector<glm::vec3> firstPositions;
        ps->Play();
        const glm::vec3 emittedAt = ps->particles().front().position;
        for (int f = 0; f < 200; ++f) {
            if (f == 60) ps->Play();
            Engine::frame(kDt);
            std::vector<std::pair<float, float>> now;
            for (const Particle& p : ps->particles()) now.emplace_back(p.age, p.lifetime);
            frames.push_back(now);
            if (!ps->particles().empty()) firstPositions.push_back(ps->particles().front().position);
        }
        EXPECT_FALSE(ps->isAlive());
        return std::make_tuple(frames, firstPositions, emittedAt);
    };
    const auto [moving, movingAt, movingFrom] = history(true);
    const auto [still, stillAt, stillFrom] = history(false);
    EXPECT_EQ(moving, still);
    ASSERT_FALSE(stillAt.empty());
    EXPECT_EQ(stillAt.front(), stillFrom);
    EXPECT_NE(movingAt.front(), movingFrom);
}

// A stopped, empty system costs the frame nothing; played again, it has to move on exactly the frames
// it would have had the frame visited it all along: the same frame when the play comes before its
// own Update (between frames, in a Start, a fixed step or an earlier Update), the next one when it
// comes after (a later Update, LateUpdate, a sequence), and not while it could not run when the
// frame started, even if it can by the time it is played.
enum class When { BetweenFrames, EarlierStart, LaterStart, FixedStep, EarlierUpdate, LaterUpdate, Late, Sequence };

struct Player : Component {
    When when = When::BetweenFrames;
    int onFrame = 0;
    ParticleSystem* ps = nullptr;
    std::function<void()> before;  // what else happens to the system first
    void play() {
        if (before) before();
        ps->Play();
    }
    bool now() const { return Time::frameCount == onFrame; }
    void Start() override {
        if (when == When::EarlierStart || when == When::LaterStart) play();
    }
    void FixedUpdate() override {
        if (when == When::FixedStep && now()) play();
    }
    void Update() override {
        if ((when == When::EarlierUpdate || when == When::LaterUpdate) && now()) play();
        if (when == When::Sequence && now()) StartCoroutine(playNextFrame());
    }
    void LateUpdate() override {
        if (when == When::Late && now()) play();
    }
    Sequence playNextFrame() {
        co_await NextFrame();
        play();
    }
};

TEST_F(ParticlesTest, AnIdleSystemPlayedDuringAFrameMovesOnTheFramesItWouldHaveBeenVisited) {
    constexpr float dt = 0.02f;  // one fixed step per frame
    enum State { Untouched, Deactivated, Disabled, ReactivatedFirst };
    struct Case {
        const char* name;
        When when;
        int movedFrames;  // frames simulated by the end of the frame it was played in
        State state = Untouched;
    };
    const std::vector<Case> cases = {
        {"between frames", When::BetweenFrames, 1},
        {"in an earlier component's Start", When::EarlierStart, 1},
        {"in a later component's Start", When::LaterStart, 1},
        {"in a fixed step", When::FixedStep, 1},
        {"in an earlier Update", When::EarlierUpdate, 1},
        {"in a later Update", When::LaterUpdate, 0},
        {"in LateUpdate", When::Late, 0},
        {"from a sequence", When::Sequence, 0},
        {"activated and played in an earlier Update", When::EarlierUpdate, 0, Deactivated},
        {"enabled and played in an earlier Update", When::EarlierUpdate, 0, Disabled},
        {"deactivated, reactivated and played in an earlier Update", When::EarlierUpdate, 1, ReactivatedFirst},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneManager::LoadSceneNow("FX");
        const bool playerLater = c.when == When::LaterUpdate || c.when == When::LaterStart;
        Player* player = nullptr;
        auto makePlayer = [&] {
            player = GameObject::Create("Player")->AddComponent<Player>();
            player->when = c.when;
        };
        // Scene order decides "earlier": an earlier player is created before the system.
        if (!playerLater) makePlayer();
        GameObject* fx = GameObject::Create("Effect");
        auto* ps = fx->AddComponent<ParticleSystem>();
        ps->configure(ParticlePreset::Confetti);
        if (c.when == When::LaterUpdate) makePlayer();
        if (c.when == When::EarlierStart) player->setEnabled(false);  // starts once enabled
        frames(3, dt);  // the system has run empty for a while
        ASSERT_FALSE(ps->isAlive());
        if (c.state == Deactivated) fx->SetActive(false);
        if (c.state == Disabled) ps->setEnabled(false);
        frames(1, dt);
        if (c.when == When::LaterStart) makePlayer();  // starts next frame
        player->ps = ps;
        player->onFrame = Time::frameCount + 1;
        if (c.state != Untouched)
            player->before = [fx, ps, reactivate = c.state == ReactivatedFirst] {
                if (reactivate) fx->SetActive(false);
                fx->SetActive(true);
                ps->setEnabled(true);
            };
        if (c.when == When::EarlierStart) player->setEnabled(true);
        if (c.when == When::BetweenFrames) player->play();
        // Up to the end of the frame it is played in.
        int n = 0;
        do {
            frames(1, dt);
        } while (!ps->isAlive() && ++n < 3);
        ASSERT_TRUE(ps->isAlive());
        EXPECT_NEAR(ps->particles().front().age, static_cast<float>(c.movedFrames) * dt, 1e-6f);
        frames(1, dt);
        EXPECT_NEAR(ps->particles().front().age, static_cast<float>(c.movedFrames + 1) * dt, 1e-6f);
        Engine::reset();
    }
}

// Lifetimes are random, so particles die out of order: every frame the survivors are exactly the
// emitted ones still short of their lifetime, in the order they were emitted.
TEST_F(ParticlesTest, SurvivorsKeepTheirEmissionOrderAsOthersDie) {
    SceneManager::LoadSceneNow("FX");
    auto* ps = GameObject::Find("Confetti")->GetComponent<ParticleSystem>();
    ps->Play();
    const std::vector<Particle> emitted = ps->particles();
    ASSERT_GT(emitted.size(), 20u);
    const float dt = 1.0f / 60.0f;
    float age = 0.0f;
    std::size_t least = emitted.size();
    for (int frame = 0; frame < 200 && !ps->particles().empty(); ++frame) {
        ps->simulate(dt);
        age += dt;
        std::vector<float> expected, got;
        for (const Particle& p : emitted)
            if (age < p.lifetime) expected.push_back(p.lifetime);
        for (const Particle& p : ps->particles()) {
            got.push_back(p.lifetime);
            EXPECT_EQ(p.age, age);
        }
        ASSERT_EQ(got, expected) << "frame " << frame;
        least = std::min(least, got.size());
    }
    EXPECT_EQ(least, 0u);  // all of them died, and most of the deaths left gaps in the middle
}

}  // namespace
}  // namespace cs
