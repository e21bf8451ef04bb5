// Small boards drawn as text for the board and solver tests. Lines run from the top row (+Z) down;
// '.' free, '#' hurdle, '~' water, a letter is a vehicle (A is vehicle 0, B vehicle 1, ...), its
// length the letter's run; the facing of each letter is given separately.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "parkingjam/board/Board.h"

namespace cs::pj::test {

inline Board boardFromText(const std::vector<std::string>& lines, const std::map<char, Facing>& facing,
                           char carOut = 0) {
    Board b;
    b.rows = static_cast<int>(lines.size());
    b.cols = static_cast<int>(lines.front().size());
    b.cells.assign(static_cast<std::size_t>(b.cols * b.rows), Cell::Free);
    std::map<char, BoardVehicle> found;
    for (int i = 0; i < b.rows; ++i) {
        const int r = b.rows - 1 - i;
        for (int c = 0; c < b.cols; ++c) {
            const char ch = lines[static_cast<std::size_t>(i)][static_cast<std::size_t>(c)];
            Cell& cell = b.cells[static_cast<std::size_t>(r * b.cols + c)];
            if (ch == '#') cell = Cell::Hurdle;
            if (ch == '~') cell = Cell::Water;
            if (ch < 'A' || ch > 'Z') continue;
            auto [it, fresh] = found.try_emplace(ch);
            BoardVehicle& v = it->second;
            if (fresh) {
                v.facing = facing.at(ch);
                v.col = c;
                v.row = r;
                v.cells = 1;
            } else {
                ++v.cells;
                v.col = std::min(v.col, c);
                v.row = std::min(v.row, r);
            }
        }
    }
    for (auto& [ch, v] : found) {
        v.isCarOutVehicle = ch == carOut;
        if (v.isCarOutVehicle) {
            b.carOutVehicle = static_cast<int>(b.vehicles.size());
            b.carOutCount = 1;
        }
        b.vehicles.push_back(v);
    }
    return b;
}

}  // namespace cs::pj::test
