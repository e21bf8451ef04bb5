// The parking-jam board as a grid: which cells hold hurdles or water, where each vehicle stands
// and which way it faces, and the slide rule every swipe follows. Built from a LevelData record
// and the templates; shared by the level tool, the solver and the game's autoplayer.
#pragma once
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "parkingjam/data/LevelData.h"
#include "parkingjam/data/Templates.h"

namespace cs::pj {

// Yaw 0 faces +Z, 90 faces +X, 180 faces -Z, 270 faces -X.
enum class Facing : std::uint8_t { PosZ, PosX, NegZ, NegX };

// Only the exact triples (0, k*90, 0) give a facing; every other rotation gives none.
std::optional<Facing> facingFromRotation(const glm::vec3& euler);
glm::vec3 rotationOf(Facing f);
inline bool isHorizontal(Facing f) { return f == Facing::PosX || f == Facing::NegX; }
// +1 when forwards runs towards higher column (or row) numbers.
inline int forwardSign(Facing f) { return f == Facing::PosX || f == Facing::PosZ ? 1 : -1; }

enum class Cell : std::uint8_t { Free, Hurdle, Water };

struct BoardVehicle {
    std::int32_t templateIndex = 0;
    int cells = 2;
    Facing facing = Facing::PosZ;
    int col = 0;  // lowest column and row the vehicle covers
    int row = 0;
    bool onBoard = true;
    bool isCarOutVehicle = false;

    bool horizontal() const { return isHorizontal(facing); }
    bool covers(int c, int r) const;
};

// One swipe: `vehicle` indexes the record's vehicle arrays; forward is along the vehicle's facing.
struct Move {
    int vehicle = 0;
    bool forward = true;
    bool operator==(const Move&) const = default;
};

enum class SlideKind : std::uint8_t {
    Blocked,  // the neighbouring cell is taken: nothing moves
    Slide,    // stops in the last free cell before a vehicle or hurdle
    Leave,    // the lane to the edge is free: the vehicle leaves the board
    Drown,    // the path enters water: never a valid move
    OnTrack,  // stops on the train's row, where the train crashes it: never a valid move
};

struct SlideOutcome {
    SlideKind kind = SlideKind::Blocked;
    int cells = 0;  // how far a Slide moves
};

enum class Goal : std::uint8_t { AllOut, CarOut };

struct Board {
    int cols = 0;
    int rows = 0;
    std::vector<Cell> cells;  // static content, index row * cols + col
    std::vector<BoardVehicle> vehicles;
    int carOutVehicle = -1;  // first vehicle built from a car-out template
    int carOutCount = 0;
    // The row the train runs along (its track marker lies off the board, level with it); -1
    // without a train. Vehicles may cross it but never stop on it.
    int trackRow = -1;

    Cell cell(int c, int r) const { return cells[static_cast<std::size_t>(r * cols + c)]; }
    bool inside(int c, int r) const { return c >= 0 && r >= 0 && c < cols && r < rows; }
    int vehicleAt(int c, int r) const;  // -1 when no vehicle covers the cell
    int vehiclesLeft() const;
};

// A record that does not describe a board on the grid (template index out of range, unsupported
// rotation, a vehicle off its cells or off the board, two things on one cell, ...).
struct BoardError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// World position of a cell centre and of a vehicle of `cells` cells whose lowest cell is (c, r).
glm::vec3 cellCentre(int cols, int rows, int c, int r);
glm::vec3 vehicleCentre(int cols, int rows, int c, int r, int cells, Facing f);

Board boardFromLevel(const LevelData& level, const Templates& templates);

SlideOutcome slideOutcome(const Board& board, Move move);
// Applies a Slide or Leave; returns false and leaves the board unchanged for Blocked or Drown,
// for a vehicle that has left, or for an index out of range.
bool applyMove(Board& board, Move move);
bool goalReached(const Board& board, Goal goal);

}  // namespace cs::pj
