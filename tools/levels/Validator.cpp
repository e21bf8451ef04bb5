// Checks run per record, so one broken record is reported with its own message and the rest of
// the pack is still checked.
#include "Validator.h"

#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "parkingjam/board/Solver.h"
#include "parkingjam/data/LevelData.h"

namespace cs::levels {
namespace {

// Proves a level pack record by record and gathers the figures for the stats and plot commands.
// validatePackFile loads the templates and the text, validatePackText parses it and calls
// checkRecord on each array element. Inside a record the cheap checks of flags and arrays come
// first, then the board is built, and the solver runs only if no error has been found. The last
// checks replay the solver's plan or compare with its move count. Messages collect in errs, and an
// empty list is what makes a record valid; the summary is filled along the way, so a failing
// record keeps the figures reached so far.
void checkRecord(const LevelData& d, const Templates& t, int record, LevelSummary& s,
                 std::vector<std::string>& errs) {
    const bool challenge = record >= kRegularLevelCount;
    const int level = s.level;
    if (!d.dataAlreadyStored) errs.push_back("dataAlreadyStored must be true in a shipped record");
    if (d.envNum < 0 || d.envNum >= kPatchVariantCount) errs.push_back("envNum must be 0 to 9");
    if (d.isCarOutLevel != challenge)
        errs.push_back(challenge ? "a challenge record must be a car-out level" : "a regular level must not be a car-out level");
    // Levels count from 1, so bosses fall on 11, 22 and so on up to 297. Challenge numbers start
    // from 1 again and are kept out of this rule.
    if (!challenge && d.isBossLevel != (level % 11 == 0))
        errs.push_back(level % 11 == 0 ? "every eleventh level must be a boss level" : "only every eleventh level is a boss level");
    if (challenge && d.isBossLevel) errs.push_back("a challenge level must not be a boss level");
    if (record == 0 && d.vehiclePrefabIndexArr.size() < 3)
        errs.push_back("level 1 needs at least three vehicles: the tutorial points at vehicles 0, 1 and 2");

    const std::size_t np = d.characterPrefabIndexArr.size();
    if (d.characterPOSArr.size() != np || d.characterROTArr.size() != np)
        errs.push_back("the pedestrian arrays differ in length");
    if (d.hasCharactersInIt != (np > 0)) errs.push_back("hasCharactersInIt must be true exactly when there are pedestrians");
    if (d.hasCharactersInIt && d.characterWPArr.size() != np) errs.push_back("characterWPArr needs one route per pedestrian");
    for (std::size_t i = 0; i < np; ++i) {
        const int ti = d.characterPrefabIndexArr[i];
        if (ti < 0 || ti >= static_cast<int>(t.characters.size())) {
            errs.push_back("pedestrian " + std::to_string(i) + ": template index out of range");
            continue;
        }
        // A missing route has already raised an error, through the route count or through the
        // hasCharactersInIt flag. Skipping here just keeps the index in range.
        if (i >= d.characterWPArr.size()) continue;
        const WaypointInfo& w = d.characterWPArr[i];
        // A negative count would wrap to a huge size here, so the test below looks at the signed
        // value first.
        const auto n = static_cast<std::size_t>(w.waypointsCount);
        if (w.waypointsCount < 0 || w.waypointPOSArr.size() != n || w.waypointROTArr.size() != n)
            errs.push_back("pedestrian " + std::to_string(i) + ": waypointsCount differs from its arrays");
        const std::size_t need = t.characters[static_cast<std::size_t>(ti)].walker == "Waypoints1" ? 2 : 1;
        if (w.waypointPOSArr.size() < need)
            errs.push_back("pedestrian " + std::to_string(i) + ": its walker needs at least " + std::to_string(need) +
                           " waypoints");
    }
    // Copied before the board is built, so these columns are filled even when the build fails.
    s.pedestrians = static_cast<int>(np);
    s.boss = d.isBossLevel;
    s.allSides = d.isAllSidesLevel;
    s.totalMoves = d.totalMoves;
    s.patch = d.envPatchIndex;
    s.envNum = d.envNum;

    pj::Board board;
    try {
        board = pj::boardFromLevel(d, t);
    } catch (const pj::BoardError& e) {
        errs.push_back(e.what());
        return;
    }
    s.vehicles = static_cast<int>(board.vehicles.size());
    // Counts cells, not objects. Water is counted in both figures, which is why the stats table
    // subtracts it from the hurdles.
    for (pj::Cell c : board.cells) {
        s.hurdles += c != pj::Cell::Free;
        s.water += c == pj::Cell::Water;
    }
    for (int ti : d.hurdlePrefabIndexArr) s.train = s.train || t.hurdles[static_cast<std::size_t>(ti)].tag == "train";
    if (s.water > 0 && !d.isWaterLevel) errs.push_back("water on the board needs isWaterLevel (vehicles would not drown)");
    if (s.water == 0 && d.isWaterLevel) errs.push_back("isWaterLevel is set but the board has no water");
    if (s.train && (challenge || level <= 200)) errs.push_back("trains run only on levels above 200");
    if (challenge) {
        static const char* kinds[3] = {"police van", "ambulance", "police car"};
        if (board.carOutCount != 1) {
            errs.push_back("a car-out level needs exactly one car-out vehicle, found " + std::to_string(board.carOutCount));
        } else {
            const std::string& kind = t.vehicles[static_cast<std::size_t>(
                                                     board.vehicles[static_cast<std::size_t>(board.carOutVehicle)].templateIndex)]
                                          .kind;
            // The kinds rotate with the challenge number: 1 needs the ambulance, 2 the police car,
            // 3 the police van, and 4 the ambulance again.
            if (kind != kinds[level % 3])
                errs.push_back("challenge " + std::to_string(level) + " must take out the " + kinds[level % 3] +
                               ", not the " + kind);
        }
    } else if (board.carOutCount != 0) {
        errs.push_back("a car-out vehicle belongs only in a car-out level");
    }
    // The search and the checks after it need a consistent board. A record stopped here keeps its
    // optimum at -1.
    if (!errs.empty()) return;

    const pj::Goal goal = challenge ? pj::Goal::CarOut : pj::Goal::AllOut;
    const pj::SolveResult r = pj::solve(board, goal);
    const pj::PeelResult peel = pj::greedyPeel(board);
    s.peelRounds = peel.rounds;
    s.freeAtStart = peel.freeAtStart;
    s.expanded = r.expanded;
    // Tested before solved, because a search that ran out of budget proves neither a solution nor
    // that there is none.
    if (r.limitReached) {
        errs.push_back("not proven: the search limit was reached");
        return;
    }
    if (!r.solved) {
        errs.push_back("unsolvable");
        return;
    }
    s.optimal = r.moves;
    // A vehicle may cross the train row while the train is away, but one that stopped on it would
    // stand in the train's way: the row starts empty and the optimal plan never parks a vehicle on it.
    for (std::size_t k = 0; k < d.hurdlePrefabIndexArr.size() && k < d.hurdlePOSArr.size(); ++k) {
        // The two hurdle arrays are read in parallel: entry k of one gives the template, entry k
        // of the other the position.
        if (t.hurdles[static_cast<std::size_t>(d.hurdlePrefabIndexArr[k])].tag != "train") continue;
        const float z = d.hurdlePOSArr[k].z;
        // Turns the marker's z into a row, with cells two units deep and the board centred on
        // zero: 8 rows and z = 1 give 0.5 + 4 - 0.5 = row 4. Since z = 1.5 also rounds to 4, the
        // test below compares the marker with that row's own centre.
        const int row =
            static_cast<int>(std::lround(z / 2.0f + static_cast<float>(board.rows) / 2.0f - 0.5f));
        if (row < 0 || row >= board.rows ||
            std::fabs(pj::cellCentre(board.cols, board.rows, 0, row).z - z) > 1e-3f) {
            errs.push_back("the train track marker is not level with a board row");
            continue;
        }
        for (int c = 0; c < board.cols; ++c)
            if (board.vehicleAt(c, row) >= 0 || board.cell(c, row) != pj::Cell::Free) {
                errs.push_back("the train row " + std::to_string(row) + " must start empty");
                // One message per train row is enough, however many of its cells are taken.
                break;
            }
        // The plan is replayed on a copy, because the walker check below needs the board as it
        // starts.
        pj::Board b = board;
        for (const pj::Move& m : r.plan) {
            // The outcome has to be asked for before applyMove, which changes the position it
            // depends on.
            const bool slide = pj::slideOutcome(b, m).kind == pj::SlideKind::Slide;
            pj::applyMove(b, m);
            const pj::BoardVehicle& v = b.vehicles[static_cast<std::size_t>(m.vehicle)];
            bool onRow = false;
            for (int c = 0; c < b.cols; ++c) onRow = onRow || v.covers(c, row);
            // Only the resting place after a slide counts. A vehicle that passes over the row and
            // stops beyond it is accepted.
            if (slide && v.onBoard && onRow)
                errs.push_back("the optimal plan stops vehicle " + std::to_string(m.vehicle) +
                               " on the train row");
        }
    }
    // A walker's route only blocks in time: where it crosses the board its cells start free, so
    // no walker begins held by a parked vehicle or walks through a hurdle.
    for (std::size_t i = 0; i < d.characterWPArr.size(); ++i) {
        const auto& pts = d.characterWPArr[i].waypointPOSArr;
        bool blocked = false;
        // Walks each leg between neighbouring waypoints in steps of a twentieth of its length,
        // stopping at the first taken cell. A route with a single waypoint has no legs and so
        // nothing to test.
        for (std::size_t k = 0; k + 1 < pts.size() && !blocked; ++k)
            for (float u = 0.0f; u <= 1.0f && !blocked; u += 0.05f) {
                const glm::vec3 p = pts[k] + (pts[k + 1] - pts[k]) * u;
                // floor, not a plain cast, keeps points left of the board outside it: with 6
                // columns, x = -6.5 gives -0.25, which floor turns into -1 while a cast would give
                // column 0.
                const int c =
                    static_cast<int>(std::floor(p.x / 2.0f + static_cast<float>(board.cols) / 2.0f));
                const int rr =
                    static_cast<int>(std::floor(p.z / 2.0f + static_cast<float>(board.rows) / 2.0f));
                // A route may run outside the board; such points cannot meet a parked vehicle.
                if (!board.inside(c, rr)) continue;
                blocked = board.vehicleAt(c, rr) >= 0 || board.cell(c, rr) != pj::Cell::Free;
            }
        if (blocked) errs.push_back("pedestrian " + std::to_string(i) + ": its route crosses a taken cell");
    }
    // A budget equal to the optimum passes, leaving the player no spare move.
    if (d.isBossLevel && d.totalMoves < r.moves)
        errs.push_back("boss budget totalMoves " + std::to_string(d.totalMoves) + " is below the optimum " +
                       std::to_string(r.moves));
}

}  // namespace

// Records count from 0 and names from 1, so record 299 is level 300 and record 300 is challenge 1.
std::string recordName(int record) {
    if (record < 0) return "pack";
    if (record >= kRegularLevelCount)
        return "record " + std::to_string(record) + " (challenge " + std::to_string(record - kRegularLevelCount + 1) + ")";
    return "record " + std::to_string(record) + " (level " + std::to_string(record + 1) + ")";
}

// Text that is not JSON, or not an array, ends in a report with one problem and no levels instead
// of an exception.
ValidationReport validatePackText(const std::string& text, const Templates& t) {
    ValidationReport rep;
    nlohmann::ordered_json j;
    try {
        j = nlohmann::ordered_json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        rep.problems.push_back({-1, std::string("not valid JSON: ") + e.what()});
        return rep;
    }
    if (!j.is_array()) {
        rep.problems.push_back({-1, "the level pack must be a JSON array of level records"});
        return rep;
    }
    // A wrong count is reported against the pack, and the records that are there are still
    // checked.
    if (j.size() != static_cast<std::size_t>(kLevelRecordCount))
        rep.problems.push_back({-1, "the pack holds " + std::to_string(j.size()) + " records, not " +
                                        std::to_string(kLevelRecordCount)});
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < j.size(); ++i) {
        const int record = static_cast<int>(i);
        LevelSummary s;
        s.record = record;
        s.challenge = record >= kRegularLevelCount;
        s.level = s.challenge ? record - kRegularLevelCount + 1 : record + 1;
        std::vector<std::string> errs;
        try {
            // A std::runtime_error from the conversion or the checks becomes this record's message
            // and the loop goes on. The summary is passed by reference, so what was filled before
            // the throw is kept.
            checkRecord(levelDataFromJson(j[i]), t, record, s, errs);
        } catch (const std::runtime_error& e) {
            errs.push_back(e.what());
        }
        s.valid = errs.empty();
        for (std::string& e : errs) rep.problems.push_back({record, std::move(e)});
        rep.expanded += s.expanded;
        rep.levels.push_back(s);
    }
    rep.solveSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return rep;
}

// Throws when the pack cannot be read, unlike bad content, which comes back as problems in the
// report.
ValidationReport validatePackFile(const std::filesystem::path& pack) {
    const Templates t = loadTemplates(pack.parent_path() / "templates.json");
    std::ifstream in(pack, std::ios::binary);
    if (!in) throw std::runtime_error(pack.string() + ": cannot be read");
    std::stringstream buf;
    buf << in.rdbuf();
    return validatePackText(buf.str(), t);
}

}  // namespace cs::levels
