// The save loader given any bytes as SavedGame.json: no crash, no sanitizer report, and afterwards
// a file that a second load accepts untouched (valid JSON, its own hash), whatever was kept aside.
#include <filesystem>

#include "FuzzSupport.h"
#include "core/GSF_SaveLoad.h"
#include "core/SaveData.h"
#include "engine/Platform.h"

using namespace cs;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string dir = [] {
        std::string d = fuzz::privateDir("save");
        Platform::setDataPath(d);
        return d;
    }();
    namespace fs = std::filesystem;
    for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
    fuzz::writeBytes(GSF_SaveLoad::GetSavePath(), data, size);

    SaveData::Instance = std::make_shared<SaveData>();
    GSF_SaveLoad::LoadProgress();
    const int coins = SaveData::Instance->Coins;
    const int level = SaveData::Instance->ParkingLevel;

    // A new process over what the first one left: the file is as it should be, nothing changes.
    SaveData::Instance = std::make_shared<SaveData>();
    LogCapture log;
    GSF_SaveLoad::LoadProgress();
    fuzz::require(log.count(LogType::Warning) == 0 && log.count(LogType::Error) == 0,
                  "the file the first load left is not accepted untouched by the next");
    fuzz::require(SaveData::Instance->Coins == coins && SaveData::Instance->ParkingLevel == level,
                  "the next load reads other values than the first one kept");
    return 0;
}
