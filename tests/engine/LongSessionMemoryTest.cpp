// What a long session must not keep: meshes no scene uses any more, and an unbounded record of
// every sound played. Growth per board over hundreds of boards is measured by bench_memory.
#include <gtest/gtest.h>

#include "engine/Audio.h"
#include "engine/Render.h"
#include "parkingjam/Autoplayer.h"

namespace cs {
namespace {

TEST(MeshCacheTest, MeshesNobodyHoldsAreDroppedAndHeldOnesAreShared) {
    const auto held = Mesh::roundedBox({1.25f, 0.5f, 3.75f}, 0.1f);
    // Scenery asks for one-off sizes: many boards' worth of them, none kept by the caller.
    for (int i = 0; i < 5000; ++i)
        Mesh::roundedBox({1.0f + 0.001f * static_cast<float>(i), 2.0f, 3.0f}, 0.05f);
    EXPECT_LT(Mesh::cachedCount(), 1200u) << "the cache keeps meshes no scene uses";
    EXPECT_EQ(Mesh::roundedBox({1.25f, 0.5f, 3.75f}, 0.1f), held)
        << "a mesh still in use is shared, not rebuilt";
}

// Sizes share a mesh exactly when they read alike to four decimals, sign included.
TEST(MeshCacheTest, SizesShareAMeshWhenTheyReadAlikeToFourDecimals) {
    struct Case {
        float a, b;
        bool shared;
    };
    const Case cases[] = {
        {1.0f, 1.00001f, true},   {1.0f, 1.0001f, false},   {2.5f, 2.50004f, true},
        {0.00004f, 0.0f, true},   {-0.00004f, 0.0f, false}, {-1.5f, 1.5f, false},
        {1e12f, 1e12f, true},     {1e12f, 1.0001e12f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " and " << c.b);
        const auto first = Mesh::plane({c.a, 7.0f});
        EXPECT_EQ(Mesh::plane({c.b, 7.0f}) == first, c.shared);
    }
}

TEST(NullAudioBackendTest, KeepsTheMostRecentPlaysOnly) {
    NullAudioBackend backend;
    const std::size_t total = 5 * NullAudioBackend::kKeptPlays;
    for (std::size_t i = 0; i < total; ++i)
        backend.onPlay({"clip" + std::to_string(i), "src", 1, 1, false, true});
    EXPECT_LE(backend.played.size(), 2 * NullAudioBackend::kKeptPlays);
    EXPECT_GE(backend.played.size(), NullAudioBackend::kKeptPlays);
    EXPECT_EQ(backend.played.back().clip, "clip" + std::to_string(total - 1));
}

TEST(FrameTimeStatsTest, PercentilesWithinOnePercentAndExactMeanAndMax) {
    FrameTimeStats stats;
    // 1..10000 µs once each: the 99th percentile is 9900 µs.
    for (int us = 1; us <= 10000; ++us) stats.add(us);
    EXPECT_EQ(stats.count(), 10000u);
    EXPECT_DOUBLE_EQ(stats.mean(), 5000.5);
    EXPECT_DOUBLE_EQ(stats.max(), 10000.0);
    EXPECT_NEAR(stats.percentile(0.99), 9900.0, 9900.0 * 0.01);
    EXPECT_NEAR(stats.percentile(0.5), 5000.0, 5000.0 * 0.01);
    EXPECT_DOUBLE_EQ(FrameTimeStats{}.percentile(0.99), 0.0);
}

}  // namespace
}  // namespace cs
