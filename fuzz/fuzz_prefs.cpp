// The stored preferences given any bytes as prefs.json: no crash, and what is read back after a
// save is what was set. The seeds include a value nested 100 000 deep.
#include <filesystem>

#include "FuzzSupport.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"

using namespace cs;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string dir = [] {
        std::string d = fuzz::privateDir("prefs");
        Platform::setDataPath(d);
        return d;
    }();
    // Damaged files are kept aside beside it: a fresh folder per input.
    namespace fs = std::filesystem;
    for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
    fuzz::writeBytes(dir + "/prefs.json", data, size);
    PlayerPrefs::Reload();
    (void)PlayerPrefs::GetInt("UnlockedLevels", 1);
    (void)PlayerPrefs::GetFloat("volume", 1.0f);
    (void)PlayerPrefs::GetString("consent", "");
    (void)PlayerPrefs::HasKey("CurrentLevelIndex");
    PlayerPrefs::SetInt("fuzzInt", 7);
    PlayerPrefs::Save();
    PlayerPrefs::Reload();
    fuzz::require(PlayerPrefs::GetInt("fuzzInt", 0) == 7, "a saved preference did not come back");
    return 0;
}
