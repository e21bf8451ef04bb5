// The code is a bit string cut into 5-bit letters. Version 1, in order: version (5), patch (4),
// look (4), the all-sides, water, boss and car-out flags (4), a boss board's move budget (8); the
// vehicles as a count (6), a gap width (2) and per vehicle in cell order the gap from the one
// before (Exp-Golomb), template (4) and facing (2); the hurdles and water tiles the same way with
// a count of 7 bits, template (3) and yaw (2); the train (1, then its row 4); the pedestrians as a
// count (2) and per walker template (2), lane or margin (1) and row (4) or side (2). Zero bits fill
// the last letter; a CRC of 20 bits over every letter before it closes the code. Cell order and
// gaps keep a 12-vehicle board under 48 letters on the largest patch.
#include "parkingjam/board/BoardCode.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "parkingjam/board/Board.h"
#include "parkingjam/board/Walks.h"

namespace cs::pj {
namespace {

// A letter's value is its place in this string, so changing the order would change the meaning of
// codes already written. U has no entry here and no substitute in letterValue.
constexpr char kAlphabet[] = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
// Four letters of 5 bits hold exactly the kCrcBits of the check; sealed and decodeBoardCode both
// count on the two agreeing.
constexpr int kCheckLetters = 4;
constexpr std::uint32_t kCrcBits = 20;
constexpr std::uint32_t kCrcMask = (1u << kCrcBits) - 1;
constexpr std::uint32_t kCrcPoly = 0x00009;  // x^20 + x^3 + 1: catches every burst of up to 20 bits
// With at most 12 zeros and k at most 3, getGap reads no more than 15 bits after the leading one,
// so a gap stays below 65536 and adding it to a cell number cannot overflow.
constexpr int kMaxGapZeros = 12;

int letterValue(char c) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c == 'O') return 0;
    if (c == 'I' || c == 'L') return 1;
    for (int i = 0; i < 32; ++i)
        if (kAlphabet[i] == c) return i;
    return -1;
}

// Takes each letter's high bit first, the order in which the fields are packed. Starting from all
// ones rather than zero makes zero letters added at the front change the result.
std::uint32_t crcOf(const std::vector<int>& letters, std::size_t count) {
    std::uint32_t crc = kCrcMask;
    for (std::size_t i = 0; i < count; ++i)
        for (int b = 4; b >= 0; --b) {
            const std::uint32_t in = static_cast<std::uint32_t>(letters[i] >> b) & 1u;
            const std::uint32_t feedback = ((crc >> (kCrcBits - 1)) & 1u) ^ in;
            crc = (crc << 1) & kCrcMask;
            if (feedback) crc ^= kCrcPoly;
        }
    return crc;
}

struct BitWriter {
    std::vector<bool> bits;
    void put(std::uint32_t value, int width) {
        for (int b = width - 1; b >= 0; --b) bits.push_back((value >> b) & 1u);
    }
    // Adding 2^k gives w at least k + 1 bits, and the zeros in front say how many more it has. For
    // v = 5 and k = 1, w = 7 has n = 3 bits, so one zero and then 111 are written. gapBits must
    // count the same length.
    void putGap(std::uint32_t v, int k) {
        const std::uint32_t w = v + (1u << k);
        int n = 0;
        while ((w >> n) != 0) ++n;
        put(0, n - 1 - k);
        put(w, n);
    }
};

// Reading past the end yields zero bits and sets overrun, which stays set, so a caller may read
// several fields and test once. The reader only refers to the letters, so their vector must
// outlive it.
struct BitReader {
    const std::vector<int>& letters;
    std::size_t totalBits;
    std::size_t pos = 0;
    bool overrun = false;

    bool bit() {
        if (pos >= totalBits) {
            overrun = true;
            return false;
        }
        const int letter = letters[pos / 5];
        const int shift = 4 - static_cast<int>(pos % 5);
        ++pos;
        return (letter >> shift) & 1;
    }
    std::uint32_t get(int width) {
        std::uint32_t v = 0;
        for (int i = 0; i < width; ++i) v = (v << 1) | (bit() ? 1u : 0u);
        return v;
    }
    // Inverse of putGap. The loop has already consumed the leading one of w, so w starts at 1 and
    // takes zeros + k more bits: 0111 with k = 1 gives w = 7 and a gap of 5. w never falls below
    // 2^k, so the subtraction cannot wrap. An end inside those last bits shows only in overrun.
    std::optional<std::uint32_t> getGap(int k) {
        int zeros = 0;
        while (!overrun && !bit()) {
            if (++zeros > kMaxGapZeros) return std::nullopt;
        }
        if (overrun) return std::nullopt;
        std::uint32_t w = 1;
        for (int i = 0; i < zeros + k; ++i) w = (w << 1) | (bit() ? 1u : 0u);
        return w - (1u << k);
    }
};

int gapBits(std::uint32_t v, int k) {
    const std::uint32_t w = v + (1u << k);
    int n = 0;
    while ((w >> n) != 0) ++n;
    return 2 * n - 1 - k;
}

// The four widths tried fit the 2-bit field. A lone gap of 5 costs 5, 4, 5 and 4 bits for k = 0 to
// 3; the first of equals is kept, so k = 1 wins. An empty list gives 0.
int bestGapWidth(const std::vector<std::uint32_t>& gaps) {
    int best = 0, bestBits = 1 << 30;
    for (int k = 0; k < 4; ++k) {
        int bits = 0;
        for (std::uint32_t g : gaps) bits += gapBits(g, k);
        if (bits < bestBits) {
            bestBits = bits;
            best = k;
        }
    }
    return best;
}

// Starting from prev = -1 makes the first gap the first cell number itself: cells 3, 4, 9 give 3,
// 0, 4. The cells must rise strictly, since an equal or lower one makes the difference negative
// and wraps in the unsigned cast.
std::vector<std::uint32_t> gapsOf(const std::vector<int>& sortedCells) {
    std::vector<std::uint32_t> gaps;
    int prev = -1;
    for (int c : sortedCells) {
        gaps.push_back(static_cast<std::uint32_t>(c - prev - 1));
        prev = c;
    }
    return gaps;
}

int facingBits(Facing f) { return static_cast<int>(f); }

std::optional<int> yawQuarter(const glm::vec3& e) {
    const auto f = facingFromRotation(e);
    if (!f) return std::nullopt;
    return static_cast<int>(*f);
}

// The code stores only the track's row, so decoding puts in the first template tagged "train".
int trainTemplate(const Templates& t) {
    for (const HurdleTemplate& h : t.hurdles)
        if (h.tag == "train") return h.index;
    return -1;
}

DecodedBoard refuse(CodeProblem p, std::string message) {
    DecodedBoard d;
    d.problem = p;
    d.message = std::move(message);
    return d;
}

std::string letterName(char c) {
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) return "a character";
    return std::string("'") + c + "'";
}

}  // namespace

const char* codeProblemName(CodeProblem p) {
    switch (p) {
        case CodeProblem::None: return "none";
        case CodeProblem::Damaged: return "damaged code";
        case CodeProblem::UnknownVersion: return "unknown code version";
        case CodeProblem::ImpossibleBoard: break;
    }
    return "impossible board";
}

std::string normaliseBoardCode(std::string_view code) {
    std::string out;
    out.reserve(code.size());
    for (char c : code) {
        if (c == ' ' || c == '-' || c == '\t' || c == '\n' || c == '\r') continue;
        const int v = letterValue(c);
        if (v < 0) return {};
        out.push_back(kAlphabet[v]);
    }
    return out;
}

namespace {

// Each value must lie in 0 to 31 because it indexes kAlphabet directly. The CRC is computed before
// its own letters are appended, and goes out high five bits first, the order in which
// decodeBoardCode puts it together.
std::string sealed(std::vector<int> letters) {
    const std::uint32_t crc = crcOf(letters, letters.size());
    for (int i = kCheckLetters - 1; i >= 0; --i) letters.push_back(static_cast<int>((crc >> (5 * i)) & 31u));
    std::string out;
    for (int v : letters) out.push_back(kAlphabet[v]);
    return out;
}

}  // namespace

std::string sealBoardCode(std::string_view body) {
    std::vector<int> letters;
    for (char c : normaliseBoardCode(body)) letters.push_back(letterValue(c));
    if (letters.empty()) return {};
    return sealed(std::move(letters));
}

std::string encodeBoardCode(const LevelData& level, const Templates& t) {
    // The board supplies the grid places, while height, scale and budget are tested on the record
    // itself. What the code has no field for must be refused here, or it would be lost without
    // notice. The order and widths of the fields written below have to match the reads in
    // decodeBoardCode.
    const Board b = boardFromLevel(level, t);
    const int cols = b.cols, rows = b.rows;
    if (level.envPatchIndex > 15) throw BoardError("patch " + std::to_string(level.envPatchIndex) + " is beyond what a code holds");
    if (level.envNum < 0 || level.envNum >= kPatchVariantCount)
        throw BoardError("look " + std::to_string(level.envNum) + " is not one of the patch's ten");
    if (level.isBossLevel && (level.totalMoves < 0 || level.totalMoves > 255))
        throw BoardError("a move budget of " + std::to_string(level.totalMoves) + " is beyond what a code holds");
    if (!level.isBossLevel && level.totalMoves != 0) throw BoardError("a move budget on a board that is not a boss board");
    if (b.vehicles.size() > 63) throw BoardError("more than 63 vehicles");

    BitWriter w;
    w.put(kBoardCodeVersion, 5);
    w.put(static_cast<std::uint32_t>(level.envPatchIndex), 4);
    w.put(static_cast<std::uint32_t>(level.envNum), 4);
    w.put(level.isAllSidesLevel, 1);
    w.put(level.isWaterLevel, 1);
    w.put(level.isBossLevel, 1);
    w.put(level.isCarOutLevel, 1);
    if (level.isBossLevel) w.put(static_cast<std::uint32_t>(level.totalMoves), 8);

    // Vehicles in cell order.
    std::vector<std::size_t> order(b.vehicles.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
        if (level.vehiclePOSArr[i].y != 0.0f) throw BoardError("vehicle " + std::to_string(i) + " does not stand on the ground");
        if (b.vehicles[i].templateIndex > 15) throw BoardError("vehicle " + std::to_string(i) + ": template beyond what a code holds");
    }
    // Numbers the cells row by row: with 6 columns, row 2 and column 3 give 15, which decoding
    // splits into 15 % 6 = 3 and 15 / 6 = 2.
    auto anchor = [&](const BoardVehicle& v) { return v.row * cols + v.col; };
    std::sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
        return anchor(b.vehicles[x]) < anchor(b.vehicles[y]);
    });
    std::vector<int> cells;
    for (std::size_t i : order) cells.push_back(anchor(b.vehicles[i]));
    std::vector<std::uint32_t> gaps = gapsOf(cells);
    int k = bestGapWidth(gaps);
    w.put(static_cast<std::uint32_t>(b.vehicles.size()), 6);
    w.put(static_cast<std::uint32_t>(k), 2);
    for (std::size_t n = 0; n < order.size(); ++n) {
        const BoardVehicle& v = b.vehicles[order[n]];
        w.putGap(gaps[n], k);
        w.put(static_cast<std::uint32_t>(v.templateIndex), 4);
        w.put(static_cast<std::uint32_t>(facingBits(v.facing)), 2);
    }

    // Hurdles and water on the board, and the train marker off it.
    struct Static {
        int cell, templ, yaw;
    };
    std::vector<Static> statics;
    int trainRow = -1;
    // Cells are 2 units wide and the board is centred on the origin, so half its width in units
    // equals the column count: 6 columns span -6 to 6.
    const float halfW = static_cast<float>(cols), halfH = static_cast<float>(rows);
    for (std::size_t i = 0; i < level.hurdlePrefabIndexArr.size(); ++i) {
        const std::string what = "hurdle " + std::to_string(i);
        const int ti = level.hurdlePrefabIndexArr[i];
        const glm::vec3 p = level.hurdlePOSArr[i];
        if (level.hurdleSCLArr[i] != glm::vec3(1.0f)) throw BoardError(what + " is scaled");
        if (p.y != 0.0f) throw BoardError(what + " does not stand on the ground");
        const bool onBoard = std::fabs(p.x) < halfW && std::fabs(p.z) < halfH;
        // Off the board only the train marker can be expressed, since decoding rebuilds its
        // template, place and yaw from the row alone. The yaw is compared exactly because decoding
        // writes exactly that constant. The continue keeps the marker out of statics and so out of
        // the hurdle count.
        if (!onBoard) {
            const auto row = trainRowOf(p, cols, rows);
            if (t.hurdles[static_cast<std::size_t>(ti)].tag != "train" || !row ||
                level.hurdleROTArr[i] != glm::vec3(0.0f, kTrainMarkerYaw, 0.0f))
                throw BoardError(what + " stands off the board and is not the train track");
            if (trainRow >= 0) throw BoardError("a second train track");
            trainRow = *row;
            continue;
        }
        const auto yaw = yawQuarter(level.hurdleROTArr[i]);
        if (!yaw) throw BoardError(what + " is turned by other than a quarter turn");
        // Three bits hold 0 to 7. The test comes after the train branch, as the train's template
        // number is not written.
        if (ti > 7) throw BoardError(what + ": template beyond what a code holds");
        // Turns a cell centre back into its column: with 6 columns, x = -5 gives -2.5 + 3 - 0.5 =
        // 0 and x = 5 gives 5. Rounding instead of truncating keeps a tiny float error from
        // landing in the neighbouring cell.
        const int c = static_cast<int>(std::lround(p.x / 2.0f + static_cast<float>(cols) / 2.0f - 0.5f));
        const int r = static_cast<int>(std::lround(p.z / 2.0f + static_cast<float>(rows) / 2.0f - 0.5f));
        statics.push_back({r * cols + c, ti, *yaw});
    }
    std::sort(statics.begin(), statics.end(), [](const Static& x, const Static& y) { return x.cell < y.cell; });
    if (statics.size() > 127) throw BoardError("more than 127 hurdles");
    cells.clear();
    for (const Static& s : statics) cells.push_back(s.cell);
    gaps = gapsOf(cells);
    k = bestGapWidth(gaps);
    w.put(static_cast<std::uint32_t>(statics.size()), 7);
    w.put(static_cast<std::uint32_t>(k), 2);
    for (std::size_t n = 0; n < statics.size(); ++n) {
        w.putGap(gaps[n], k);
        w.put(static_cast<std::uint32_t>(statics[n].templ), 3);
        w.put(static_cast<std::uint32_t>(statics[n].yaw), 2);
    }
    w.put(trainRow >= 0, 1);
    if (trainRow >= 0) w.put(static_cast<std::uint32_t>(trainRow), 4);

    // Pedestrians and their walks.
    const std::size_t np = level.characterPrefabIndexArr.size();
    if (np > 3) throw BoardError("more than three pedestrians");
    if (level.characterPOSArr.size() != np || level.characterROTArr.size() != np || level.characterWPArr.size() != np)
        throw BoardError("the pedestrian arrays differ in length");
    if (level.hasCharactersInIt != (np > 0)) throw BoardError("the pedestrian flag does not match the pedestrians");
    w.put(static_cast<std::uint32_t>(np), 2);
    for (std::size_t i = 0; i < np; ++i) {
        const std::string what = "pedestrian " + std::to_string(i);
        const int ti = level.characterPrefabIndexArr[i];
        if (ti < 0 || ti > 3 || ti >= static_cast<int>(t.characters.size())) throw BoardError(what + ": template out of range");
        const WaypointInfo& route = level.characterWPArr[i];
        // Only the kind of walk and its index are stored; laneWalk or marginWalk rebuilds the
        // waypoints. The pedestrian must therefore start exactly at the first waypoint, which is
        // where decoding places it.
        const auto kind = walkKindOf(route, cols, rows);
        if (!kind) throw BoardError(what + " walks a route that is neither a lane nor a margin walk");
        if (level.characterPOSArr[i] != route.waypointPOSArr.front() ||
            level.characterROTArr[i] != route.waypointROTArr.front())
            throw BoardError(what + " does not start at the start of its walk");
        w.put(static_cast<std::uint32_t>(ti), 2);
        w.put(kind->lane, 1);
        w.put(static_cast<std::uint32_t>(kind->index), kind->lane ? 4 : 2);
    }

    while (w.bits.size() % 5 != 0) w.bits.push_back(false);
    // The padding above makes the size a multiple of 5, so i + j stays in range. The first bit of
    // each group becomes the high bit, as BitReader's shift expects. 123 bits would get two zeros
    // and make 25 letters.
    std::vector<int> letters;
    for (std::size_t i = 0; i < w.bits.size(); i += 5) {
        int v = 0;
        for (std::size_t j = 0; j < 5; ++j) v = (v << 1) | (w.bits[i + j] ? 1 : 0);
        letters.push_back(v);
    }
    return sealed(std::move(letters));
}

DecodedBoard decodeBoardCode(std::string_view code, const Templates& t) {
    std::vector<int> letters;
    letters.reserve(code.size());
    // Reads the text itself rather than through normaliseBoardCode so that a refusal can name the
    // character. The length limit counts letters, not separators.
    for (char c : code) {
        if (c == ' ' || c == '-' || c == '\t' || c == '\n' || c == '\r') continue;
        const int v = letterValue(c);
        if (v < 0) return refuse(CodeProblem::Damaged, letterName(c) + " is not a letter of board codes");
        letters.push_back(v);
        if (letters.size() > 4096) return refuse(CodeProblem::Damaged, "far too long for a board code");
    }
    if (letters.size() < 1 + kCheckLetters + 1) return refuse(CodeProblem::Damaged, "too short for a board code");
    const std::size_t body = letters.size() - kCheckLetters;
    std::uint32_t check = 0;
    for (std::size_t i = body; i < letters.size(); ++i) check = (check << 5) | static_cast<std::uint32_t>(letters[i]);
    // The check comes before any field is read, so a typing slip is reported as damage and not as
    // an unknown version or an impossible board.
    if (crcOf(letters, body) != check) return refuse(CodeProblem::Damaged, "a letter is wrong, missing or swapped");

    BitReader r{letters, body * 5};
    // The version fills exactly the first letter, and no other field is read until it matches, as
    // another version may lay them out differently.
    const std::uint32_t version = r.get(5);
    if (version != kBoardCodeVersion)
        return refuse(CodeProblem::UnknownVersion,
                      "made by another version of the game (code version " + std::to_string(version) + ")");

    auto impossible = [](std::string why) { return refuse(CodeProblem::ImpossibleBoard, std::move(why)); };
    const std::uint32_t patchIndex = r.get(4);
    const std::uint32_t envNum = r.get(4);
    LevelData d;
    d.dataAlreadyStored = true;
    d.isAllSidesLevel = r.bit();
    d.isWaterLevel = r.bit();
    d.isBossLevel = r.bit();
    d.isCarOutLevel = r.bit();
    if (d.isBossLevel) d.totalMoves = static_cast<std::int32_t>(r.get(8));
    if (patchIndex >= t.patches.size()) return impossible("there is no parking lot number " + std::to_string(patchIndex + 1));
    if (envNum >= static_cast<std::uint32_t>(kPatchVariantCount)) return impossible("there is no look number " + std::to_string(envNum + 1));
    const PatchTemplate& patch = t.patches[patchIndex];
    const int cols = patch.cols, rows = patch.rows;
    const int cellCount = cols * rows;
    d.envPatchIndex = static_cast<std::int32_t>(patchIndex);
    d.envNum = static_cast<std::int32_t>(envNum);
    d.gridSize = std::to_string(cols) + "x" + std::to_string(rows);
    d.CameraPosition = patch.camera.position;
    d.CameraRotation = patch.camera.rotation;

    const std::uint32_t nv = r.get(6);
    int k = static_cast<int>(r.get(2));
    int cell = -1;
    for (std::uint32_t i = 0; i < nv && !r.overrun; ++i) {
        const std::string what = "vehicle " + std::to_string(i + 1);
        const auto gap = r.getGap(k);
        const std::uint32_t ti = r.get(4);
        const auto facing = static_cast<Facing>(r.get(2));
        if (!gap) return refuse(CodeProblem::Damaged, "the code breaks off inside the vehicles");
        // Undoes gapsOf: from -1, the gaps 3, 0, 4 lead to cells 3, 4, 9. The + 1 makes the cells
        // rise strictly, so no two vehicles get the same starting cell. Only that cell is tested
        // here; the vehicle's other cells are left to boardFromLevel below.
        cell += static_cast<int>(*gap) + 1;
        if (cell >= cellCount) return impossible(what + " lies outside the board");
        if (ti >= t.vehicles.size()) return impossible(what + " is of no known kind");
        const int cells = t.vehicles[ti].cells;
        d.vehiclePrefabIndexArr.push_back(static_cast<std::int32_t>(ti));
        d.vehiclePOSArr.push_back(vehicleCentre(cols, rows, cell % cols, cell / cols, cells, facing));
        d.vehicleROTArr.push_back(rotationOf(facing));
    }
    const std::uint32_t ns = r.get(7);
    k = static_cast<int>(r.get(2));
    cell = -1;
    for (std::uint32_t i = 0; i < ns && !r.overrun; ++i) {
        const std::string what = "hurdle " + std::to_string(i + 1);
        const auto gap = r.getGap(k);
        const std::uint32_t ti = r.get(3);
        const auto yaw = static_cast<Facing>(r.get(2));
        if (!gap) return refuse(CodeProblem::Damaged, "the code breaks off inside the hurdles");
        cell += static_cast<int>(*gap) + 1;
        if (cell >= cellCount) return impossible(what + " lies outside the board");
        // The track has its own field after the hurdles, so its template is refused among those
        // standing on board cells.
        if (ti >= t.hurdles.size() || t.hurdles[ti].tag == "train") return impossible(what + " is of no known kind");
        d.hurdlePrefabIndexArr.push_back(static_cast<std::int32_t>(ti));
        d.hurdlePOSArr.push_back(cellCentre(cols, rows, cell % cols, cell / cols));
        d.hurdleROTArr.push_back(rotationOf(yaw));
        d.hurdleSCLArr.push_back(glm::vec3(1.0f));
    }
    if (r.bit()) {
        const int row = static_cast<int>(r.get(4));
        const int tt = trainTemplate(t);
        if (row >= rows) return impossible("the train track lies outside the board");
        if (tt < 0) return impossible("this game has no trains");
        d.hurdlePrefabIndexArr.push_back(tt);
        d.hurdlePOSArr.push_back(trainMarkerPosition(cols, rows, row));
        d.hurdleROTArr.push_back({0.0f, kTrainMarkerYaw, 0.0f});
        d.hurdleSCLArr.push_back(glm::vec3(1.0f));
    }
    const std::uint32_t np = r.get(2);
    for (std::uint32_t i = 0; i < np && !r.overrun; ++i) {
        const std::uint32_t ti = r.get(2);
        const bool lane = r.bit();
        // The width depends on the bit just read. Two bits can only name sides 0 to 3, so just the
        // lane's row needs a range test below.
        const int index = static_cast<int>(r.get(lane ? 4 : 2));
        if (ti >= t.characters.size()) return impossible("pedestrian " + std::to_string(i + 1) + " is of no known kind");
        if (lane && index >= rows) return impossible("pedestrian " + std::to_string(i + 1) + " walks outside the board");
        const WaypointInfo route = lane ? laneWalk(cols, rows, index) : marginWalk(cols, rows, index);
        d.characterPrefabIndexArr.push_back(static_cast<std::int32_t>(ti));
        d.characterPOSArr.push_back(route.waypointPOSArr.front());
        d.characterROTArr.push_back(route.waypointROTArr.front());
        d.characterWPArr.push_back(route);
    }
    d.hasCharactersInIt = np > 0;
    if (r.overrun) return refuse(CodeProblem::Damaged, "the code breaks off before the board is complete");
    // bit() never moves pos past totalBits, so the subtraction cannot wrap. Up to four bits may
    // remain, since the encoder pads only to the next full letter, and they must be zero;
    // otherwise codes differing only in their padding would give the same board.
    if (r.totalBits - r.pos >= 5) return refuse(CodeProblem::Damaged, "the code has letters left over");
    while (r.pos < r.totalBits)
        if (r.bit()) return refuse(CodeProblem::Damaged, "the code has letters left over");

    if (d.vehiclePrefabIndexArr.empty()) return impossible("a board without vehicles");
    try {
        // Runs the same conversion that encodeBoardCode starts with, so a decoded board is held to
        // the same rules. A BoardError becomes a refusal carrying its text.
        const Board b = boardFromLevel(d, t);
        if (d.isCarOutLevel && b.carOutVehicle < 0) return impossible("a car-out board without a car-out vehicle");
    } catch (const BoardError& e) {
        return impossible(e.what());
    }
    DecodedBoard ok;
    ok.level = std::move(d);
    return ok;
}

}  // namespace cs::pj
