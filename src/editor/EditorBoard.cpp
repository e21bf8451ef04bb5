/*
 * Holds the edited board as plain values and changes it through whole-state snapshots. Each edit
 * checks its input, copies the state, alters the copy and passes it to commit(), which records the
 * old state for undo and raises the revision. undo() and redo() move states between two stacks.
 * record() turns the pieces into level data with world positions, and fromRecord() rebuilds an
 * editable board from such data.
 */
#include "editor/EditorBoard.h"

#include <algorithm>
#include <cmath>

namespace cs::editor {
namespace {

pj::Facing nextFacing(pj::Facing f) {
    switch (f) {
        case pj::Facing::PosZ: return pj::Facing::PosX;
        case pj::Facing::PosX: return pj::Facing::NegZ;
        case pj::Facing::NegZ: return pj::Facing::NegX;
        case pj::Facing::NegX: break;
    }
    return pj::Facing::PosZ;
}

}  // namespace

// The stored numbers are the templates' own index fields. Other code uses them as subscripts into
// the same lists, so each index must equal the template's position there.
Palette paletteOf(const Templates& t) {
    Palette p;
    for (const VehicleTemplate& v : t.vehicles)
        if (!v.isCarOutVehicle) p.vehicles.push_back(v.index);
    for (const HurdleTemplate& h : t.hurdles)
        if (h.tag == "Hurdle" || h.tag == "stream") p.hurdles.push_back(h.index);
    return p;
}

// Clamps the patch into the list: with four patches, 7 becomes 3 and -1 becomes 0. Only the
// address of the templates is kept, so they must outlive the board.
EditorBoard::EditorBoard(const Templates& templates, int patch) : templates_(&templates) {
    state_.patch = std::clamp(patch, 0, std::max(0, static_cast<int>(templates.patches.size()) - 1));
}

int EditorBoard::cols() const { return templates_->patches[static_cast<std::size_t>(state_.patch)].cols; }
int EditorBoard::rows() const { return templates_->patches[static_cast<std::size_t>(state_.patch)].rows; }

int EditorBoard::vehicleCount() const {
    return static_cast<int>(std::count_if(state_.pieces.begin(), state_.pieces.end(),
                                          [](const Piece& p) { return p.kind == Piece::Kind::Vehicle; }));
}

// Cells run from (col, row) towards higher numbers whichever way the nose points. A three-cell
// vehicle at (1, 2) covers (1, 2), (2, 2), (3, 2) when horizontal and (1, 2), (1, 3), (1, 4)
// otherwise. The template index is not checked here; fits() does that first.
std::vector<std::pair<int, int>> EditorBoard::cellsOf(const Piece& p) const {
    std::vector<std::pair<int, int>> out;
    const int n = p.kind == Piece::Kind::Vehicle ? templates_->vehicles[static_cast<std::size_t>(p.templateIndex)].cells : 1;
    for (int k = 0; k < n; ++k) {
        if (p.kind == Piece::Kind::Vehicle && pj::isHorizontal(p.facing)) out.emplace_back(p.col + k, p.row);
        else out.emplace_back(p.col, p.row + k);
    }
    return out;
}

// The result is an index into pieces(), so it holds only until that list changes.
int EditorBoard::pieceAt(int col, int row) const {
    for (std::size_t i = 0; i < state_.pieces.size(); ++i)
        for (auto [c, r] : cellsOf(state_.pieces[i]))
            if (c == col && r == row) return static_cast<int>(i);
    return -1;
}

// The index checks must precede cellsOf(), which subscripts the template list directly. Passing a
// piece's own index as ignore lets it overlap its old cells, as when a two-cell vehicle moves by
// one.
bool EditorBoard::fits(const Piece& p, int ignore) const {
    if (p.kind == Piece::Kind::Vehicle &&
        (p.templateIndex < 0 || p.templateIndex >= static_cast<int>(templates_->vehicles.size())))
        return false;
    if (p.kind == Piece::Kind::Hurdle &&
        (p.templateIndex < 0 || p.templateIndex >= static_cast<int>(templates_->hurdles.size())))
        return false;
    for (auto [c, r] : cellsOf(p)) {
        if (c < 0 || r < 0 || c >= cols() || r >= rows()) return false;
        const int other = pieceAt(c, r);
        if (other >= 0 && other != ignore) return false;
    }
    return true;
}

bool EditorBoard::commit(State next) {
    // An edit that changes nothing leaves history, redo and revision alone, so callers also get
    // false for a move onto the same cell.
    if (next == state_) return false;
    undo_.push_back(std::move(state_));
    // Drops the oldest state once there are more than kHistory, so the 201st edit gives up the
    // first undo step.
    if (undo_.size() > kHistory) undo_.erase(undo_.begin());
    // The undone states branch from a board that this edit has just replaced.
    redo_.clear();
    state_ = std::move(next);
    ++revision_;
    return true;
}

bool EditorBoard::place(Piece::Kind kind, int templateIndex, int col, int row) {
    Piece p{kind, templateIndex, pj::Facing::PosZ, col, row};
    if (!fits(p)) {
        // A hurdle covers one cell whatever its facing, so trying the other axis could not help.
        if (kind != Piece::Kind::Vehicle) return false;
        p.facing = pj::Facing::PosX;
        if (!fits(p)) return false;
    }
    State next = state_;
    next.pieces.push_back(p);
    return commit(std::move(next));
}

// Tries only the next facing and keeps (col, row) fixed. On a board six columns wide, an upright
// two-cell vehicle at (5, 0) is refused, since turning would need cell (6, 0).
bool EditorBoard::turn(int piece) {
    if (piece < 0 || piece >= static_cast<int>(state_.pieces.size())) return false;
    Piece p = state_.pieces[static_cast<std::size_t>(piece)];
    p.facing = nextFacing(p.facing);
    if (!fits(p, piece)) return false;
    State next = state_;
    next.pieces[static_cast<std::size_t>(piece)] = p;
    return commit(std::move(next));
}

bool EditorBoard::moveTo(int piece, int col, int row) {
    if (piece < 0 || piece >= static_cast<int>(state_.pieces.size())) return false;
    Piece p = state_.pieces[static_cast<std::size_t>(piece)];
    p.col = col;
    p.row = row;
    if (!fits(p, piece)) return false;
    State next = state_;
    next.pieces[static_cast<std::size_t>(piece)] = p;
    return commit(std::move(next));
}

bool EditorBoard::remove(int piece) {
    if (piece < 0 || piece >= static_cast<int>(state_.pieces.size())) return false;
    State next = state_;
    // Pieces after the removed one move down by one index, so an index kept from before no longer
    // names the same piece.
    next.pieces.erase(next.pieces.begin() + piece);
    return commit(std::move(next));
}

bool EditorBoard::setPatch(int patch) {
    if (patch < 0 || patch >= static_cast<int>(templates_->patches.size())) return false;
    const PatchTemplate& pt = templates_->patches[static_cast<std::size_t>(patch)];
    // Only the upper edges need checking: cells keep their numbers when the size changes, and
    // resizing moves the far edges alone.
    for (const Piece& p : state_.pieces)
        for (auto [c, r] : cellsOf(p))
            if (c >= pt.cols || r >= pt.rows) return false;
    State next = state_;
    next.patch = patch;
    return commit(std::move(next));
}

bool EditorBoard::clear() {
    State next = state_;
    next.pieces.clear();
    return commit(std::move(next));
}

bool EditorBoard::undo() {
    if (undo_.empty()) return false;
    redo_.push_back(std::move(state_));
    state_ = std::move(undo_.back());
    undo_.pop_back();
    // The revision rises even though an older state returns, so a verdict tagged with an earlier
    // number is not matched to it.
    ++revision_;
    return true;
}

bool EditorBoard::redo() {
    if (redo_.empty()) return false;
    undo_.push_back(std::move(state_));
    state_ = std::move(redo_.back());
    redo_.pop_back();
    ++revision_;
    return true;
}

// Vehicles and hurdles go into separate parallel arrays. Each piece must append to every array of
// its group, because entry k of one belongs to entry k of the others.
LevelData EditorBoard::record() const {
    const PatchTemplate& pt = templates_->patches[static_cast<std::size_t>(state_.patch)];
    LevelData d;
    d.dataAlreadyStored = true;
    d.gridSize = std::to_string(pt.cols) + "x" + std::to_string(pt.rows);
    d.envPatchIndex = state_.patch;
    d.envNum = 0;
    d.CameraPosition = pt.camera.position;
    d.CameraRotation = pt.camera.rotation;
    for (const Piece& p : state_.pieces) {
        if (p.kind == Piece::Kind::Vehicle) {
            const int cells = templates_->vehicles[static_cast<std::size_t>(p.templateIndex)].cells;
            d.vehiclePrefabIndexArr.push_back(p.templateIndex);
            d.vehiclePOSArr.push_back(pj::vehicleCentre(pt.cols, pt.rows, p.col, p.row, cells, p.facing));
            d.vehicleROTArr.push_back(pj::rotationOf(p.facing));
        } else {
            d.hurdlePrefabIndexArr.push_back(p.templateIndex);
            d.hurdlePOSArr.push_back(pj::cellCentre(pt.cols, pt.rows, p.col, p.row));
            d.hurdleROTArr.push_back(pj::rotationOf(p.facing));
            d.hurdleSCLArr.push_back(glm::vec3(1.0f));
            // A single stream tile is enough to mark the whole level as a water level.
            if (templates_->hurdles[static_cast<std::size_t>(p.templateIndex)].tag == "stream") d.isWaterLevel = true;
        }
    }
    return d;
}

pj::Board EditorBoard::board() const { return pj::boardFromLevel(record(), *templates_); }

std::optional<EditorBoard> EditorBoard::fromRecord(const LevelData& level, const Templates& t) {
    if (level.envPatchIndex < 0 || level.envPatchIndex >= static_cast<int>(t.patches.size())) return std::nullopt;
    // These kinds of level hold things that a patch with vehicles and hurdles cannot express, so
    // they are turned away before any conversion.
    if (level.hasCharactersInIt || level.isBossLevel || level.isCarOutLevel || level.isAllSidesLevel) return std::nullopt;
    pj::Board b;
    try {
        b = pj::boardFromLevel(level, t);
    } catch (const pj::BoardError&) {
        return std::nullopt;
    }
    EditorBoard e(t, level.envPatchIndex);
    // Writing to state_ directly skips commit(), so the loaded board starts at revision 0 with
    // nothing to undo.
    for (const pj::BoardVehicle& v : b.vehicles)
        e.state_.pieces.push_back({Piece::Kind::Vehicle, v.templateIndex, v.facing, v.col, v.row});
    const int cols = b.cols, rows = b.rows;
    for (std::size_t k = 0; k < level.hurdlePrefabIndexArr.size(); ++k) {
        const glm::vec3 p = level.hurdlePOSArr[k];
        // Cells are two units wide and the board is centred on the origin, so its half-width in
        // units equals its column count. Anything at or past that edge lies off the board.
        if (std::fabs(p.x) >= static_cast<float>(cols) || std::fabs(p.z) >= static_cast<float>(rows)) return std::nullopt;
        // Inverts the cell-centre formula. With six columns, x = -5 gives -2.5 + 3 - 0.5 = 0 and x
        // = 5 gives column 5; rounding takes an off-centre hurdle to the nearest cell.
        const int c = static_cast<int>(std::lround(p.x / 2.0f + static_cast<float>(cols) / 2.0f - 0.5f));
        const int r = static_cast<int>(std::lround(p.z / 2.0f + static_cast<float>(rows) / 2.0f - 0.5f));
        // A rotation that matches no facing falls back to PosZ instead of rejecting the level.
        const auto yaw = pj::facingFromRotation(level.hurdleROTArr[k]);
        e.state_.pieces.push_back({Piece::Kind::Hurdle, level.hurdlePrefabIndexArr[k], yaw.value_or(pj::Facing::PosZ), c, r});
    }
    return e;
}

}  // namespace cs::editor
