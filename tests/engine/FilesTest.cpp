// Whole-file reads never wait on what is not a regular file and never take more than they are
// allowed; a kept-aside copy never replaces an earlier one.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/Files.h"
#include "support/EngineFixture.h"

namespace cs {
namespace {
namespace fs = std::filesystem;

// Runs the file helpers against awkward entries in a real directory: FIFOs, folders, devices,
// files over the limit and names already taken. Each test gets a temporary directory that is
// removed with all its contents afterwards, so the fixed file names don't collide between tests.
class FilesTest : public ::testing::Test {
  protected:
    void SetUp() override { dir = test::makeTempDir("files"); }
    void TearDown() override { fs::remove_all(dir); }
    std::string dir;
};

TEST_F(FilesTest, ReadRefusesWhatIsNotARegularFileWithoutWaiting) {
    const std::string fifo = dir + "/prefs.json";
    // Opening a FIFO for reading normally blocks until a writer appears, and none does here, so a
    // plain open would hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directory(dir + "/folder");
    const struct {
        std::string path;
        const char* kind;
    } cases[] = {{fifo, "a FIFO"}, {dir + "/folder", "a directory"}, {"/dev/null", "a device"}};
    for (const auto& c : cases) {
        std::string why;
        EXPECT_FALSE(readTextFile(c.path, &why)) << c.path;
        EXPECT_NE(why.find(c.kind), std::string::npos) << why;
    }
}

TEST_F(FilesTest, ReadRefusesAFileLargerThanAllowed) {
    const std::string path = dir + "/big";
    std::ofstream(path) << std::string(101, 'x');
    std::string why;
    EXPECT_FALSE(readTextFile(path, &why, 100));
    EXPECT_NE(why.find("larger than 100 bytes"), std::string::npos) << why;
    // The limit is inclusive: 101 bytes pass at 101 and fail at 100.
    EXPECT_EQ(readTextFile(path, &why, 101).value_or(""), std::string(101, 'x'));
}

TEST_F(FilesTest, AtomicWriteReplacesAFifoLeftUnderItsTemporaryName) {
    const std::string path = dir + "/SavedGame.json";
    // Nobody reads from this FIFO, so a write that simply opened the temporary name could block.
    ASSERT_EQ(::mkfifo((path + ".tmp").c_str(), 0600), 0);
    std::string why;
    ASSERT_TRUE(writeFileAtomic(path, "{}", &why)) << why;
    EXPECT_EQ(readTextFile(path).value_or(""), "{}");
}

TEST_F(FilesTest, KeptAsideCopiesNeverReplaceEachOther) {
    const std::string path = dir + "/prefs.json";
    std::ofstream(path) << "first";
    const auto a = keepFileAside(path, false);
    std::ofstream(path) << "second";
    const auto b = keepFileAside(path, true);
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b);
    EXPECT_EQ(readTextFile(*a).value_or(""), "first");
    EXPECT_EQ(readTextFile(*b).value_or(""), "second");
    EXPECT_FALSE(fs::exists(path)) << "a move leaves nothing behind";
    // Searching backwards from position 0 can only match at the start, which makes this a prefix
    // check.
    EXPECT_EQ(fs::path(*a).filename().string().rfind("prefs.json.corrupt-", 0), 0u) << *a;
}

}  // namespace
}  // namespace cs
