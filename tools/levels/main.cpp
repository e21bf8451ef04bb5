// curbside-levels: generates, proves, solves and charts the parking-jam level pack.
#include <chrono>
#include <filesystem>
#include <iostream>

#include <CLI/CLI.hpp>

#include "levels/CodeCommands.h"
#include "levels/Funnel.h"
#include "parkingjam/board/Generator.h"
#include "levels/HexaPack.h"
#include "levels/Stats.h"
#include "levels/Validator.h"
#include "parkingjam/board/Solver.h"

namespace {

namespace fs = std::filesystem;
using namespace cs;

// Builds the command line with CLI11, binds its options to local variables in main and runs the
// chosen command. validate, stats and plot share one path: the pack is validated, the result
// shown, and reportProblems turns the report into messages on stderr and an exit code of 0 or 1.
// generate writes a pack, and solve replays an optimal plan move by move to describe it. The hexa,
// code, daily and funnel commands hand their options to functions declared in the other headers.
// Exceptions thrown while a command runs end as one message and exit code 1.
int reportProblems(const levels::ValidationReport& rep) {
    for (const levels::Problem& p : rep.problems) std::cerr << levels::recordName(p.record) << ": " << p.message << "\n";
    if (rep.ok()) return 0;
    std::cerr << rep.problems.size() << " problem(s) found\n";
    return 1;
}

// There is no default case, so a compiler can warn when a new facing is left out. NegX breaks out
// to the final return, which also gives the function a value on every path.
const char* facingName(pj::Facing f) {
    switch (f) {
        case pj::Facing::PosZ: return "+Z";
        case pj::Facing::PosX: return "+X";
        case pj::Facing::NegZ: return "-Z";
        case pj::Facing::NegX: break;
    }
    return "-X";
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Generates, proves and charts the parking-jam level pack"};
    // Exactly one command has to be named, which the dispatch after parsing relies on.
    app.require_subcommand(1);

    // Shared by generate and hexa generate. A run parses one of them, so the two bindings do not
    // collide; pack, level and png are shared between commands in the same way.
    std::uint64_t seed = 1;
    std::string out = "content/parkingjam/levels.json", templatesPath;
    auto* gen = app.add_subcommand("generate", "write a level pack generated from a seed");
    gen->add_option("--seed", seed, "seed; the same seed gives the same file")->required();
    gen->add_option("--out", out, "pack file to write")->capture_default_str();
    // Left empty when not given, which the generate branch takes as the folder of the output file.
    gen->add_option("--templates", templatesPath, "templates.json (default: next to --out)");

    std::string pack;
    auto* val = app.add_subcommand("validate", "prove every record of a pack; non-zero exit on any problem");
    val->add_option("FILE", pack, "level pack; templates.json is read from the same folder")->required();

    int level = 1;
    bool challenge = false;
    auto* sol = app.add_subcommand("solve", "print an optimal move list for one level");
    sol->add_option("FILE", pack, "level pack")->required();
    // The parser checks that this is a number but not its range; the solve branch compares it with
    // the pack.
    sol->add_option("--level", level, "regular level 1-300 (or challenge 1-20 with --challenge)")->required();
    sol->add_flag("--challenge", challenge, "--level names a challenge level");

    auto* st = app.add_subcommand("stats", "print the per-level figures and the curve's summary");
    st->add_option("FILE", pack, "level pack")->required();

    // Required by plot but optional for funnel, where an empty name means that no chart is drawn.
    std::string png;
    auto* pl = app.add_subcommand("plot", "draw optimal moves and vehicle count per level");
    pl->add_option("FILE", pack, "level pack")->required();
    pl->add_option("--out", png, "PNG file to write")->required();

    // Hexa parking has a pack of its own: curbside-levels hexa generate|validate|solve|stats|plot.
    auto* hexa = app.add_subcommand("hexa", "the hexa-parking pack (content/hexa/levels.json)");
    // The nested command is required too, so a bare "hexa" is a usage error.
    hexa->require_subcommand(1);
    std::string hexaPack = "content/hexa/levels.json", hexaPng = "docs/hexa-plot.png";
    auto* hGen = hexa->add_subcommand("generate", "write the hexa pack generated from a seed");
    hGen->add_option("--seed", seed, "seed; the same seed gives the same file")->required();
    hGen->add_option("--out", hexaPack, "pack file to write")->capture_default_str();
    auto* hVal = hexa->add_subcommand("validate", "prove every hexa level; non-zero exit on any problem");
    auto* hSol = hexa->add_subcommand("solve", "print an optimal tap list for one hexa level");
    hSol->add_option("--level", level, "level 1-60")->required();
    auto* hSt = hexa->add_subcommand("stats", "print the per-level figures of the hexa pack");
    auto* hPl = hexa->add_subcommand("plot", "draw optimal taps per hexa level");
    hPl->add_option("--out", hexaPng, "PNG file to write")->capture_default_str();
    // These four read the pack as an optional positional argument, while hexa generate binds the
    // same variable to --out. They therefore share one default path.
    for (auto* c : {hVal, hSol, hSt, hPl}) c->add_option("FILE", hexaPack, "hexa pack")->capture_default_str();
    std::vector<std::string> logs;
    std::string prefix = "pj_level_";
    auto* fun = app.add_subcommand("funnel", "per level starts, wins, fails and the share of players reaching it");
    fun->add_option("FILES", logs, "local analytics logs (analytics/<service>.jsonl and its rotated files)")
        ->required();
    fun->add_option("--out", png, "PNG file to write");
    fun->add_option("--prefix", prefix, "progression name before the level number")->capture_default_str();

    // Board codes and the daily board.
    auto* code = app.add_subcommand("code", "board codes: a record's code, or a code's record");
    code->require_subcommand(1);
    std::string codePack = "content/parkingjam/levels.json", boardFile, codeText, codeOut;
    int codeRecord = 0;
    auto* cEnc = code->add_subcommand("encode", "print the code of a pack record or of a board file");
    auto* encLevel = cEnc->add_option("--level", codeRecord, "record 1-320 of the pack (301-320: challenge levels)");
    auto* encFile = cEnc->add_option("--file", boardFile, "a board file: one level record, or an editor board");
    // This forbids giving both options but does not demand one; the encode branch checks for that
    // itself.
    encLevel->excludes(encFile);
    cEnc->add_option("--pack", codePack, "level pack; templates.json is read from the same folder")->capture_default_str();
    auto* cDec = code->add_subcommand("decode", "print a code's board as a level record, with its optimum");
    cDec->add_option("CODE", codeText, "the board code")->required();
    cDec->add_option("--out", codeOut, "also write the record as a one-record pack file");
    std::string dailyDate;
    auto* daily = app.add_subcommand("daily", "print the record, optimum and code of a date's daily board");
    daily->add_option("DATE", dailyDate, "YYYY-MM-DD")->required();
    std::string contentTemplates = "content/parkingjam/templates.json";
    for (auto* c : {cDec, daily}) c->add_option("--templates", contentTemplates, "templates.json")->capture_default_str();

    // On a usage error or a help request this macro prints the text and returns from main. Below
    // it the options hold their parsed values or defaults.
    CLI11_PARSE(app, argc, argv);

    try {
        // A CLI11 command converts to true when it was named on the command line.
        if (*hexa) {
            namespace hx = levels::hexa;
            if (*hGen) return hx::hexaGenerateCommand(seed, hexaPack);
            if (*hVal) return hx::hexaValidateCommand(hexaPack);
            if (*hSol) return hx::hexaSolveCommand(hexaPack, level);
            if (*hSt) return hx::hexaStatsCommand(hexaPack);
            if (*hPl) return hx::hexaPlotCommand(hexaPack, hexaPng);
        }
        if (*code) {
            if (*cEnc) {
                if (encLevel->count() == 0 && encFile->count() == 0) {
                    std::cerr << "code encode needs --level K or --file F\n";
                    return 1;
                }
                return levels::codeEncodeCommand(codePack, codeRecord, boardFile, std::cout, std::cerr);
            }
            // code requires one nested command, so what is not encode has to be decode.
            return levels::codeDecodeCommand(contentTemplates, codeText, codeOut, std::cout, std::cerr);
        }
        if (*daily) return levels::dailyCommand(contentTemplates, dailyDate, std::cout, std::cerr);
        if (*fun) {
            const levels::Funnel f = levels::readFunnel(std::vector<fs::path>(logs.begin(), logs.end()), prefix);
            std::cout << levels::funnelText(f);
            if (!png.empty()) {
                levels::writeFunnelPlot(f, png);
                std::cout << "wrote " << png << "\n";
            }
            // The table is printed even when the logs hold no level, but the exit code then tells
            // a script that nothing was found.
            return f.levels.empty() ? 1 : 0;
        }
        if (*gen) {
            const fs::path outPath(out);
            // By default the templates come from the folder the pack is written to, which is also
            // where validate, stats, plot and solve look for them. A pack made with --templates
            // from elsewhere is still read back against the file in its own folder.
            const fs::path tp = templatesPath.empty() ? outPath.parent_path() / "templates.json" : fs::path(templatesPath);
            const Templates t = loadTemplates(tp);
            // The clock covers generation alone, not loading the templates or saving the pack.
            const auto start = std::chrono::steady_clock::now();
            // The variable hides the namespace of the same name, yet levels:: still works: a name
            // before :: is looked up among namespaces and types, not variables. The solve branch
            // relies on this as well.
            const std::vector<LevelData> levels = levels::generatePack(t, seed);
            const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            saveLevelPack(outPath, levels);
            std::cout << "wrote " << levels.size() << " records to " << out << " in " << secs << " s\n";
            return 0;
        }
        if (*val) {
            const levels::ValidationReport rep = levels::validatePackFile(pack);
            const int rc = reportProblems(rep);
            if (rc == 0)
                std::cout << pack << ": " << rep.levels.size() << " records valid, all solvable; checked in "
                          << rep.solveSeconds << " s\n";
            return rc;
        }
        if (*st || *pl) {
            const levels::ValidationReport rep = levels::validatePackFile(pack);
            // The table or chart is produced before the problems are reported, so a faulty pack
            // can still be looked at; the exit code is then 1.
            if (*st) std::cout << levels::statsText(rep);
            if (*pl) {
                levels::writePlot(rep, png);
                std::cout << "wrote " << png << "\n";
            }
            return reportProblems(rep);
        }
        if (*sol) {
            const fs::path p(pack);
            const Templates t = loadTemplates(p.parent_path() / "templates.json");
            const std::vector<LevelData> levels = loadLevelPack(p);
            // Turns the 1-based number into a record: regular level 13 is record 12, challenge 6
            // is record 300 + 6 - 1 = 305. The upper limit is tested per kind, so --level 301
            // without --challenge is refused instead of reaching the first challenge record.
            const int record = challenge ? kRegularLevelCount + level - 1 : level - 1;
            if (record < 0 || record >= static_cast<int>(levels.size()) ||
                (challenge ? level > kChallengeLevelCount : level > kRegularLevelCount)) {
                std::cerr << "no such level\n";
                // A number outside the pack exits with 2, apart from the 1 used for a level that
                // could not be solved.
                return 2;
            }
            // Not const, because the printing loop below plays the plan on it.
            pj::Board board = pj::boardFromLevel(levels[static_cast<std::size_t>(record)], t);
            // The goal follows the flag stored in the record, not the --challenge option.
            const pj::Goal goal = levels[static_cast<std::size_t>(record)].isCarOutLevel ? pj::Goal::CarOut : pj::Goal::AllOut;
            const pj::SolveResult r = pj::solve(board, goal);
            if (!r.solved) {
                // Reaching the limit leaves the question open, so it is worded differently from a
                // proven dead end.
                std::cerr << levels::recordName(record) << ": " << (r.limitReached ? "search limit reached" : "unsolvable")
                          << "\n";
                return 1;
            }
            std::cout << levels::recordName(record) << ": " << r.moves << " moves ("
                      << (goal == pj::Goal::CarOut ? "car-out vehicle out" : "every vehicle out") << ")\n";
            for (std::size_t i = 0; i < r.plan.size(); ++i) {
                const pj::Move m = r.plan[i];
                // A reference into the live board, so the facing and cell printed are those just
                // before this move.
                const pj::BoardVehicle& v = board.vehicles[static_cast<std::size_t>(m.vehicle)];
                const pj::SlideOutcome o = pj::slideOutcome(board, m);
                std::cout << "  " << i + 1 << ". vehicle " << m.vehicle << " (" << t.vehicles[static_cast<std::size_t>(v.templateIndex)].name
                          << ", faces " << facingName(v.facing) << ", cells from " << v.col << "," << v.row << ") "
                          << (m.forward ? "forward" : "backward") << ": "
                          << (o.kind == pj::SlideKind::Leave ? "leaves" : "slides " + std::to_string(o.cells)) << "\n";
                // Applied last, after the line is printed: the next move's start cell and slide
                // length are only right on the board this one leaves behind.
                pj::applyMove(board, m);
            }
            return 0;
        }
    } catch (const std::exception& e) {
        // Files that cannot be read end up here, for example the exception validatePackFile throws
        // for a missing pack.
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
