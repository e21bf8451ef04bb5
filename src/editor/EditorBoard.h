// The board being edited: a patch of the pack's sizes and the pieces on it (vehicles of the
// templates, hurdles and water), with every edit undoable. Edits that would not fit (off the
// board, on another piece) are refused and change nothing. The board reads out as a level record
// for the solver, the code and the parking-jam scene.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "parkingjam/board/Board.h"
#include "parkingjam/data/LevelData.h"
#include "parkingjam/data/Templates.h"

namespace cs::editor {

struct Piece {
    enum class Kind : std::uint8_t { Vehicle, Hurdle } kind = Kind::Vehicle;
    int templateIndex = 0;
    pj::Facing facing = pj::Facing::PosZ;  // a hurdle's yaw
    int col = 0;  // the lowest cell it covers
    int row = 0;
    bool operator==(const Piece&) const = default;
};

// The templates a player may place: vehicles that are not car-out targets, and the hurdle and water
// tiles (not the train track).
struct Palette {
    std::vector<int> vehicles;
    std::vector<int> hurdles;
};
Palette paletteOf(const Templates& templates);

class EditorBoard {
public:
    EditorBoard(const Templates& templates, int patch);

    int patch() const { return state_.patch; }
    int cols() const;
    int rows() const;
    const std::vector<Piece>& pieces() const { return state_.pieces; }
    int vehicleCount() const;
    // The piece covering a cell, or -1.
    int pieceAt(int col, int row) const;
    // The cells a piece would cover.
    std::vector<std::pair<int, int>> cellsOf(const Piece& p) const;
    bool fits(const Piece& p, int ignore = -1) const;

    // Places a vehicle facing +Z (or +X when it does not fit upright) or a hurdle on a free cell.
    bool place(Piece::Kind kind, int templateIndex, int col, int row);
    // A quarter turn about the piece's first cell: vehicles change axis, hurdles only their yaw.
    bool turn(int piece);
    bool moveTo(int piece, int col, int row);
    bool remove(int piece);
    // Another patch size; refused while a piece would not fit on it.
    bool setPatch(int patch);
    bool clear();

    bool canUndo() const { return !undo_.empty(); }
    bool canRedo() const { return !redo_.empty(); }
    bool undo();
    bool redo();
    // Bumped by every change, undo and redo included: the solver's verdict belongs to one revision.
    std::uint64_t revision() const { return revision_; }

    LevelData record() const;
    pj::Board board() const;
    // A record the editor can hold (one patch, vehicles and hurdles on their cells, nothing else on
    // the board); nullopt otherwise.
    static std::optional<EditorBoard> fromRecord(const LevelData& level, const Templates& templates);

private:
    struct State {
        int patch = 0;
        std::vector<Piece> pieces;
        bool operator==(const State&) const = default;
    };
    bool commit(State next);

    const Templates* templates_;
    State state_;
    std::vector<State> undo_, redo_;
    std::uint64_t revision_ = 0;
    static constexpr std::size_t kHistory = 200;
};

}  // namespace cs::editor
