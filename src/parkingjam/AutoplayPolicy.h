// How the autoplayer treats the living board: whether a swipe's whole path to the exit road is
// clear of walkers and of the train for as long as the vehicle needs to drive it, and the moves
// that are safe while the barrier power-up has the hurdles away.
#pragma once
#include <vector>

#include "engine/Ref.h"
#include "parkingjam/board/Board.h"

namespace cs {

class PedestrianWalker;
class TrainHurdle;

struct BoardHazards {
    std::vector<Ref<PedestrianWalker>> walkers;
    std::vector<Ref<TrainHurdle>> trains;

    // The walkers and trains of the scene as built.
    static BoardHazards find();
};

enum class PathVerdict {
    Clear,
    Danger,       // a walker or the train could meet the vehicle on the board: a crash
    OffBoardOnly  // only a walker in the margin, which a committed vehicle passes harmlessly
};

// `speed` is the vehicle's driving speed in units per second.
PathVerdict judgePath(const pj::Board& board, const pj::Move& move, float speed, const BoardHazards& hazards);

// When the planned swipe has to wait too long: the cheapest other swipe whose path is clear and
// after which the board can still be won.
bool saferMove(const pj::Board& board, pj::Goal goal, const std::vector<float>& speeds,
               const BoardHazards& hazards, pj::Move* out);

// With the blocking hurdles gone: a move that takes a vehicle off the board, if any.
bool exitMoveWithoutHurdles(const pj::Board& board, pj::Move* out);

}  // namespace cs
