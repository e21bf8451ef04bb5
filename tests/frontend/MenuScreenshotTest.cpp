// The real binary under a virtual display: after the consent step and the splash, the last frame
// is the menu, in portrait, with the sky, the lot and white cards on it (not a blank or debug frame).
#include <gtest/gtest.h>

// A private, static copy of the PNG reader: the test needs no image library at link time.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "support/EngineFixture.h"

namespace cs {
namespace {

namespace fs = std::filesystem;

bool haveXvfb() {
    return std::system("command -v xvfb-run >/dev/null 2>&1") == 0;
}

TEST(MenuScreenshot, MenuFrameIsPortraitAndNotBlank) {
    if (!haveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    const std::string dir = test::makeTempDir("menu-shot");
    const std::string png = dir + "/menu.png";
    test::agreedEarlier(dir + "/data");
    const std::string cmd = std::string("SDL_AUDIODRIVER=dummy xvfb-run -a ") + CURBSIDE_BINARY_DIR +
                            "/curbside --data-dir " + dir + "/data --seconds 9 --screenshot " + png + " >" +
                            dir + "/run.log 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << "see " << dir << "/run.log";
    ASSERT_TRUE(fs::exists(png));

    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(png.c_str(), &w, &h, &n, 3);
    ASSERT_NE(px, nullptr);
    EXPECT_GT(h, w);

    std::map<int, int> colours;  // 4 bits per channel
    int white = 0, skyish = 0, topPixels = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = px + 3 * (y * w + x);
            ++colours[(p[0] >> 4) << 8 | (p[1] >> 4) << 4 | (p[2] >> 4)];
            if (p[0] > 235 && p[1] > 235 && p[2] > 235) ++white;
            if (y < h / 10) {
                ++topPixels;
                if (p[2] > p[0] + 30) ++skyish;
            }
        }
    stbi_image_free(px);
    int dominant = 0;
    for (auto& [c, count] : colours) dominant = std::max(dominant, count);
    const double total = double(w) * h;
    EXPECT_GT(colours.size(), 64u) << "too few colours for a finished menu";
    EXPECT_LT(dominant / total, 0.5) << "one colour covers most of the frame";
    EXPECT_GT(white / total, 0.03) << "no white cards or counters";
    EXPECT_GT(double(skyish) / topPixels, 0.3) << "no sky at the top";
    fs::remove_all(dir);
}

}  // namespace
}  // namespace cs
