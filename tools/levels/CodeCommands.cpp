/*
 * Turns a board into its code, a code back into a level record, and a calendar date into that
 * day's board. Encoding takes its level from a one-board JSON file or from a numbered record of
 * the pack; the other two commands end in printRecord, which writes the record and solves it for
 * its optimum. Results go to out and refusals to err, with exit code 1 for a bad record number or
 * a board without a code and 2 for a refused code or date. Files that cannot be loaded are not
 * handled here: their exceptions reach the caller.
 */
#include "CodeCommands.h"

#include <fstream>
#include <ostream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "parkingjam/board/Board.h"
#include "parkingjam/board/BoardCode.h"
#include "parkingjam/board/Daily.h"
#include "parkingjam/board/Solver.h"
#include "parkingjam/data/LevelData.h"
#include "parkingjam/data/Templates.h"

namespace cs::levels {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// Accepts a bare record, an object holding one under "record", or a pack of exactly one. Failures
// leave as std::runtime_error with the file's path in front.
LevelData recordFromFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error(file.string() + ": cannot be read");
    std::stringstream s;
    s << in.rdbuf();
    Json j;
    try {
        j = Json::parse(s.str());
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error(file.string() + ": not valid JSON: " + e.what());
    }
    try {
        if (j.is_array()) {
            // Thrown inside the try so that the handler below adds the path.
            if (j.size() != 1) throw std::runtime_error("a pack of " + std::to_string(j.size()) + " records, not one board");
            return levelDataFromJson(j[0]);
        }
        if (j.is_object() && j.contains("record")) return levelDataFromJson(j["record"]);
        return levelDataFromJson(j);
    } catch (const std::exception& e) {
        throw std::runtime_error(file.string() + ": " + e.what());
    }
}

void printRecord(const LevelData& level, const Templates& t, std::ostream& out) {
    // Printed as a pack of one, an array form that recordFromFile reads too.
    out << levelPackToText({level});
    const pj::Goal goal = level.isCarOutLevel ? pj::Goal::CarOut : pj::Goal::AllOut;
    const pj::SolveResult r = pj::solve(pj::boardFromLevel(level, t), goal);
    // Running into the search limit proves nothing about the board, so it is worded differently
    // from a board with no way out.
    if (r.solved)
        out << "optimum: " << r.moves << " moves (" << (goal == pj::Goal::CarOut ? "car-out vehicle out" : "every vehicle out")
            << ")\n";
    else
        out << "optimum: none (" << (r.limitReached ? "search limit reached" : "no way out") << ")\n";
}

}  // namespace

int codeEncodeCommand(const fs::path& pack, int record, const fs::path& file, std::ostream& out, std::ostream& err) {
    const Templates t = loadTemplates(pack.parent_path() / "templates.json");
    LevelData level;
    // A given file wins: the record number is then ignored and the pack is not read, though its
    // folder still supplies the templates.
    if (!file.empty()) {
        level = recordFromFile(file);
    } else {
        const std::vector<LevelData> levels = loadLevelPack(pack);
        // Records count from 1 here and from 0 in the vector, so 301 reads index 300.
        if (record < 1 || record > static_cast<int>(levels.size())) {
            err << "--level expects a record 1-" << levels.size() << " (301-320 are the challenge levels)\n";
            return 1;
        }
        level = levels[static_cast<std::size_t>(record - 1)];
    }
    try {
        out << pj::encodeBoardCode(level, t) << "\n";
    } catch (const pj::BoardError& e) {
        err << "this board has no code: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

int codeDecodeCommand(const fs::path& templates, const std::string& code, const fs::path& outFile, std::ostream& out,
                      std::ostream& err) {
    const Templates t = loadTemplates(templates);
    const pj::DecodedBoard d = pj::decodeBoardCode(code, t);
    // A bad code comes back as a problem with a message, and nothing is printed to out or saved.
    if (!d.ok()) {
        err << "refused (" << pj::codeProblemName(d.problem) << "): " << d.message << "\n";
        return 2;
    }
    printRecord(d.level, t, out);
    if (!outFile.empty()) saveLevelPack(outFile, {d.level});
    return 0;
}

int dailyCommand(const fs::path& templates, const std::string& date, std::ostream& out, std::ostream& err) {
    // The date is checked before the templates are loaded, so a mistyped one is reported without
    // touching a file.
    const auto day = pj::parseCalendarDate(date);
    if (!day) {
        err << "'" << date << "' is not a date YYYY-MM-DD of the years 2000-2999\n";
        return 2;
    }
    const Templates t = loadTemplates(templates);
    const pj::DailyBoard b = pj::makeDailyBoard(*day, t);
    printRecord(b.level, t, out);
    out << "code: " << b.code << "\n";
    return 0;
}

}  // namespace cs::levels
