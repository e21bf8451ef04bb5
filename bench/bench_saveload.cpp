// Cost of writing and reading the save file with a record of a played-in size: six vehicle and
// six trail packs, six video counters and a lot list. Files go to a private temporary folder.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/GSF_SaveLoad.h"
#include "core/SaveData.h"
#include "engine/Platform.h"

namespace {
namespace fs = std::filesystem;
using cs::GSF_SaveLoad;
using cs::SaveData;

// On disk by default; in memory (tmpfs, where the write's fsync costs nothing) to separate the
// game's own work from the storage device's flush.
struct BenchFolder {
    explicit BenchFolder(bool inMemory = false) {
        const fs::path root =
            inMemory && fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string tmpl = (root / "curbside-bench-XXXXXX").string();
        if (::mkdtemp(tmpl.data())) path = tmpl;
        cs::Platform::setDataPath(path.string());
    }
    ~BenchFolder() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
    fs::path path;
};

void playedRecord() {
    auto s = std::make_shared<SaveData>();
    s->ParkingLevel = 137;
    s->Coins = 48210;
    s->Cash = 9100;
    s->Score = 310275;
    s->LotManagementLevel = 12;
    s->isLotManagementUnlocked = s->isHexaParkingUnlocked = true;
    s->ParkingLotLevelData = std::make_shared<std::vector<cs::ParkingLotLevelsSaveableData>>();
    for (int i = 0; i < 12; ++i) s->ParkingLotLevelData->push_back({2 + i % 3, 4 + i % 5});
    s->vehiclesPack = std::make_shared<std::vector<cs::VehicleSaveableAttributes>>();
    s->trailsPack = std::make_shared<std::vector<cs::TrailSaveableAttributes>>();
    for (int i = 0; i < 6; ++i) {
        s->vehiclesPack->push_back({i < 2 ? 0 : 500 * i, i >= 2});
        s->trailsPack->push_back({i < 1 ? 0 : 300 * i, i >= 1});
    }
    s->rewardedInfo->rewardVideoCount = {3, 1, 0, 2, 0, 5};
    SaveData::Instance = s;
}

void BM_SaveProgress(benchmark::State& state) {
    BenchFolder folder(state.range(0) != 0);
    playedRecord();
    for (auto _ : state) {
        ++SaveData::Instance->Coins;
        GSF_SaveLoad::SaveProgress();
    }
}
BENCHMARK(BM_SaveProgress)->ArgName("inMemory")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The boot's load of an untouched file: read, parse, overwrite, verify; nothing written.
void BM_LoadProgress(benchmark::State& state) {
    BenchFolder folder;
    playedRecord();
    GSF_SaveLoad::SaveProgress();
    for (auto _ : state) GSF_SaveLoad::LoadProgress();
}
BENCHMARK(BM_LoadProgress)->Unit(benchmark::kMicrosecond);

// The in-memory part of a save, without the file: serialise the hash copy and hash it.
void BM_SaveObjectJSONAndHash(benchmark::State& state) {
    BenchFolder folder;
    playedRecord();
    for (auto _ : state) {
        std::string text = GSF_SaveLoad::SaveObjectJSON();
        benchmark::DoNotOptimize(GSF_SaveLoad::HashGenerator(text));
    }
}
BENCHMARK(BM_SaveObjectJSONAndHash)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
