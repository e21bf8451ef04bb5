// Runs the real curbside binary headless in a scratch folder: scripts and dumps are files there, and
// a run reports its exit status and what it wrote to stderr. Shared by the whole-game tests that
// drive the UI through input scripts.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "support/EngineFixture.h"

namespace cs::test {

struct GameRun {
    int exitCode;
    std::string err;  // stderr, which carries the engine log
};

inline std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class GameRunFixture : public ::testing::Test {
  protected:
    void SetUp() override { dir = makeTempDir("gamerun"); }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Extra arguments after --headless and --data-dir DIR/dataName. A fresh folder is a player's
    // who agreed to the terms before, unless `firstStart` is set.
    GameRun run(const std::string& args, const std::string& dataName = "data") {
        if (!firstStart) agreedEarlier(dir + "/" + dataName);
        const std::string bin = std::string(CURBSIDE_BINARY_DIR) + "/curbside";
        const std::string errFile = dir + "/stderr.txt";
        const std::string cmd = "'" + bin + "' --headless --data-dir '" + dir + "/" + dataName + "' " + args +
                                " 2>'" + errFile + "' >/dev/null";
        const int rc = std::system(cmd.c_str());
        return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, readAll(errFile)};
    }
    std::string file(const std::string& name, const std::string& text) {
        const std::string p = dir + "/" + name;
        std::ofstream(p) << text;
        return p;
    }
    nlohmann::json loadJson(const std::string& name) {
        return nlohmann::json::parse(readAll(dir + "/" + name));
    }
    // The element of a dump at a path, or null.
    static nlohmann::json element(const nlohmann::json& dump, const std::string& path) {
        for (const nlohmann::json& e : dump["elements"])
            if (e["path"] == path) return e;
        return nullptr;
    }

    std::string dir;
    bool firstStart = false;
};

}  // namespace cs::test
