/*
 * Turns analytics log lines into per-level counts, then renders them as a text table or a PNG
 * chart. readFunnel takes one JSON object per line, reduces the two log shapes to one status and
 * one level number, and fills a map ordered by level. The reached shares are divided out only
 * after the last file, because the number of players is not known before then. funnelText and
 * writeFunnelPlot take the finished Funnel and ask steepestDrop which level to point out; that
 * answer relies on those shares and on the map's order.
 */
#include "Funnel.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "Canvas.h"

namespace cs::levels {
namespace {

// "pj_level_12" -> 12 for prefix "pj_level_"; 0 for any other name.
int levelNumber(const std::string& name, const std::string& prefix) {
    // A name that is just the prefix has no digits and gives 0 too, so readFunnel can treat 0 as
    // "not a level".
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return 0;
    int n = 0;
    for (size_t i = prefix.size(); i < name.size(); ++i) {
        // Tested before the digit is added, so n is at most 100000 going into the multiplication
        // and 1000009 coming out; a number that would grow past that gives 0 instead of
        // overflowing int.
        if (name[i] < '0' || name[i] > '9' || n > 100000) return 0;
        n = n * 10 + (name[i] - '0');
    }
    return n;
}

// Null when the key is missing or its value is not a string. The pointer leads into `j`, so it is
// good only while that value lives unchanged.
const nlohmann::json* member(const nlohmann::json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? &*it : nullptr;
}

}  // namespace

Funnel readFunnel(const std::vector<std::filesystem::path>& files, const std::string& prefix) {
    Funnel f;
    f.prefix = prefix;
    for (const auto& file : files) {
        std::ifstream in(file);
        if (!in) throw std::runtime_error(file.string() + ": cannot be read");
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty()) continue;
            ++f.linesRead;
            // With exceptions off, a malformed line comes back as a discarded value, which
            // is_object() rejects along with arrays and bare numbers; a broken line costs one
            // skip, not the run.
            auto j = nlohmann::json::parse(line, nullptr, false);
            if (!j.is_object()) {
                ++f.linesSkipped;
                continue;
            }
            const auto* user = member(j, "user");
            const std::string who = user ? user->get<std::string>() : "";
            // Any object line with a user counts towards the total, not just level events, so a
            // player who started no level still lowers the shares.
            if (!who.empty()) f.players.insert(who);
            // Cloud service: {"event":"Start","params":{"level_name":"pj_level_12;;-1"}};
            // second service: {"category":"progression","status":"Start","progression01":"pj_level_12"}.
            std::string status, name;
            if (const auto* ev = member(j, "event"); ev && j.contains("params") && j["params"].is_object()) {
                if (const auto* ln = member(j["params"], "level_name")) {
                    status = ev->get<std::string>();
                    name = ln->get<std::string>();
                    name = name.substr(0, name.find(';'));
                }
            } else if (const auto* cat = member(j, "category"); cat && *cat == "progression") {
                if (const auto* st = member(j, "status")) status = st->get<std::string>();
                if (const auto* p1 = member(j, "progression01")) name = p1->get<std::string>();
            }
            const int level = levelNumber(name, prefix);
            if (level == 0) continue;
            // operator[] creates the level on first sight, so a level seen only with some other
            // status still gets a row of zeros.
            FunnelLevel& l = f.levels[level];
            l.level = level;
            if (status == "Start") {
                ++l.starts;
                // A set: a player's retries raise `starts` each time but the share only once. A
                // start without a user shows up in `starts` alone.
                if (!who.empty()) l.players.insert(who);
            } else if (status == "Complete") {
                ++l.wins;
            } else if (status == "Fail") {
                ++l.fails;
            }
        }
    }
    // The floor of 1 avoids 0/0 when no line names a user. With 4 players of whom 3 started level
    // 2, its share is 0.75.
    const double total = static_cast<double>(std::max<size_t>(1, f.players.size()));
    for (auto& [n, l] : f.levels) l.reached = static_cast<double>(l.players.size()) / total;
    return f;
}

// Compares each level with the one before it in the map, which need not be the next lower number.
// Shares 1.0, 0.9, 0.5, 0.4 on levels 1 to 4 give 2, the level before the 0.4 drop. The 1e-9
// margin keeps the earlier level when two drops are equal but for rounding.
int Funnel::steepestDrop() const {
    int worst = 0;
    double drop = 0.0;
    const FunnelLevel* prev = nullptr;
    for (const auto& [n, l] : levels) {
        if (prev && prev->reached - l.reached > drop + 1e-9) {
            drop = prev->reached - l.reached;
            worst = prev->level;
        }
        prev = &l;
    }
    return worst;
}

std::string funnelText(const Funnel& f) {
    std::ostringstream out;
    out << "players " << f.players.size() << ", lines " << f.linesRead << " (" << f.linesSkipped
        << " unreadable)\n";
    out << "level  starts  wins  fails  reached\n";
    char buf[96];
    for (const auto& [n, l] : f.levels) {
        std::snprintf(buf, sizeof buf, "%5d  %6d  %4d  %5d  %6.1f%%\n", n, l.starts, l.wins, l.fails,
                      100.0 * l.reached);
        out << buf;
    }
    if (int d = f.steepestDrop()) out << "most players stop after level " << d << "\n";
    return out.str();
}

void writeFunnelPlot(const Funnel& f, const std::filesystem::path& png) {
    constexpr int W = 1400, H = 660, left = 70, right = 80, top = 80, bottom = 80;
    Canvas cv(W, H);
    const Rgb grid{228, 228, 228}, axis{60, 60, 60}, grey{170, 170, 170}, green{60, 160, 80},
        red{210, 50, 40}, blue{40, 90, 200};
    // The axis runs over level numbers, not map entries: logs with only levels 3 and 7 get five
    // slots, three of them empty.
    int first = f.levels.empty() ? 1 : f.levels.begin()->first;
    int last = f.levels.empty() ? 1 : f.levels.rbegin()->first;
    const int count = last - first + 1;
    int maxY = 1;
    for (const auto& [n, l] : f.levels) maxY = std::max({maxY, l.starts, l.wins, l.fails});
    // The top is rounded up to a whole step so the tallest bar stays inside the grid: 37 gives
    // step 5 and top 40. maxY starts at 1, so step and the divisor in yOf are at least 1.
    const int step = maxY <= 10 ? 1 : maxY <= 50 ? 5 : maxY <= 200 ? 20 : maxY / 10;
    maxY = (maxY + step - 1) / step * step;
    const double per = static_cast<double>(W - left - right) / count;
    auto xOf = [&](int level) { return left + static_cast<int>((level - first) * per); };
    auto yOf = [&](double v) { return H - bottom - static_cast<int>((H - top - bottom) * v / maxY); };
    auto yShare = [&](double s) { return H - bottom - static_cast<int>((H - top - bottom) * s); };

    for (int v = 0; v <= maxY; v += step) {
        cv.line(left, yOf(v), W - right, yOf(v), grid);
        cv.text(left - 10 - cv.textWidth(std::to_string(v)), yOf(v) - 6, std::to_string(v), axis);
    }
    for (int pct = 0; pct <= 100; pct += 25)
        cv.text(W - right + 8, yShare(pct / 100.0) - 6, std::to_string(pct) + "%", blue);
    cv.line(left, top, left, H - bottom, axis);
    cv.line(left, H - bottom, W - right, H - bottom, axis);
    cv.line(W - right, top, W - right, H - bottom, blue);

    // Keeps labels at least 40 pixels apart: 50 levels share 1250 pixels, so per is 25 and every
    // second level is labelled.
    const int labelEvery = std::max(1, static_cast<int>(std::ceil(40.0 / per)));
    // Three bars in a slot cut into quarters leave a gap before the next level; with per 25 they
    // are 6 wide and start 3 pixels in.
    const int barW = std::max(1, static_cast<int>(per / 4));
    for (const auto& [n, l] : f.levels) {
        const int x = xOf(n) + static_cast<int>(per / 8);
        const int counts[3] = {l.starts, l.wins, l.fails};
        const Rgb colours[3] = {grey, green, red};
        for (int k = 0; k < 3; ++k)
            if (counts[k] > 0)
                cv.rect(x + k * barW, yOf(counts[k]), x + (k + 1) * barW - 1, H - bottom - 1, colours[k]);
    }
    for (int n = first; n <= last; n += labelEvery) {
        const int x = xOf(n) + static_cast<int>(per / 2);
        cv.line(x, H - bottom, x, H - bottom + 5, axis);
        cv.text(x - cv.textWidth(std::to_string(n)) / 2, H - bottom + 10, std::to_string(n), axis);
    }
    const FunnelLevel* prev = nullptr;
    for (const auto& [n, l] : f.levels) {
        const int x = xOf(n) + static_cast<int>(per / 2);
        // Joins neighbouring map entries, so the line runs straight across level numbers that have
        // no data.
        if (prev)
            cv.line(xOf(prev->level) + static_cast<int>(per / 2), yShare(prev->reached), x, yShare(l.reached),
                    blue, 3);
        cv.rect(x - 3, yShare(l.reached) - 3, x + 3, yShare(l.reached) + 3, blue);
        prev = &l;
    }
    if (int d = f.steepestDrop()) {
        const int x = xOf(d) + static_cast<int>(per / 2);
        cv.line(x, top, x, H - bottom, red);
        cv.text(x + 6, top + 4, "most players stop after this level", red);
    }
    cv.text(left, 12,
            "level funnel of " + f.prefix + " levels, " + std::to_string(f.players.size()) + " player(s)",
            axis);
    cv.text(left, 38,
            "bars: starts (grey), wins (green), fails (red); line: share of players who reached the level",
            axis);
    cv.text(W / 2 - 20, H - 36, "level", axis);
    cv.save(png);
}

}  // namespace cs::levels
