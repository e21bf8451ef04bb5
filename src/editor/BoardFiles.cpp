/*
 * Stores each board as a numbered JSON file in a folder the caller names, and reads, lists and
 * deletes such files. Saving, listing and deleting share one file name check, so other files in
 * the folder are left alone. Failures are reported through return values or the log.
 */
#include "editor/BoardFiles.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Platform.h"

namespace cs::editor {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

bool boardFileName(const std::string& name) {
    // Only names this code writes: board-<digits>.json.
    if (name.size() < 11 || name.rfind("board-", 0) != 0 || name.substr(name.size() - 5) != ".json") return false;
    const std::string digits = name.substr(6, name.size() - 11);
    // "board-.json" passes the length test but has no digits, so it is refused here.
    return !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string numbered(int n) {
    char buf[32];
    // Pads to three digits, so sorting names as text follows the numbers up to 999.
    std::snprintf(buf, sizeof buf, "board-%03d.json", n);
    return buf;
}

}  // namespace

std::string boardsFolder() { return (fs::path(Platform::dataPath()) / "boards").string(); }

bool saveBoard(const std::string& folder, SavedBoard& board, std::string* error) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        if (error) *error = "cannot make " + folder + ": " + ec.message();
        return false;
    }
    if (board.file.empty()) {
        // Takes the lowest free number: with 001 and 003 present the new board becomes 002. If
        // none is free the name stays empty and the next check refuses it.
        for (int n = 1; n < 100000 && board.file.empty(); ++n)
            if (!fs::exists(fs::path(folder) / numbered(n))) board.file = numbered(n);
    }
    // Also covers a name the caller set: with digits alone between the fixed parts, no folder
    // separator can get into the path.
    if (!boardFileName(board.file)) {
        if (error) *error = "'" + board.file + "' is not a board file name";
        return false;
    }
    // The ordered JSON type writes the keys in the order they are added here.
    Json j;
    j["title"] = board.title;
    j["optimum"] = board.optimum;
    j["code"] = board.code;
    j["record"] = Json(board.record);
    return writeFileAtomic((fs::path(folder) / board.file).string(), j.dump(2) + "\n", error);
}

std::vector<SavedBoard> listBoards(const std::string& folder) {
    std::vector<SavedBoard> out;
    std::error_code ec;
    // A folder that does not exist yet means no boards, not an error.
    if (!fs::is_directory(folder, ec)) return out;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
        const std::string name = e.path().filename().string();
        if (!boardFileName(name)) continue;
        const auto text = readTextFile(e.path().string());
        // Caught per file, so one broken board does not hide the rest.
        try {
            if (!text) throw std::runtime_error("cannot be read");
            const Json j = Json::parse(*text);
            SavedBoard b;
            b.file = name;
            b.title = j.at("title").get<std::string>();
            // Optimum and code may be absent, as for an unproven board; a missing title or record
            // throws and skips the file.
            b.optimum = j.value("optimum", -1);
            b.code = j.value("code", std::string());
            b.record = levelDataFromJson(j.at("record"));
            out.push_back(std::move(b));
        } catch (const std::exception& ex) {
            Debug::LogWarning("Board file " + name + " skipped: " + ex.what());
        }
    }
    std::sort(out.begin(), out.end(), [](const SavedBoard& a, const SavedBoard& b) { return a.file < b.file; });
    return out;
}

bool deleteBoard(const std::string& folder, const std::string& file) {
    if (!boardFileName(file)) return false;
    std::error_code ec;
    // Also false when there was no such file.
    return fs::remove(fs::path(folder) / file, ec);
}

}  // namespace cs::editor
