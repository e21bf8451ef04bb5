// Hands a date's daily board to the parking-jam scene: the board is made from the date, its win is
// written to the daily record, and the way back leads to `returnScene`.
#pragma once
#include <string>

#include "parkingjam/board/Daily.h"
#include "parkingjam/data/Templates.h"

namespace cs::daily {

// The shipped templates, read once; empty lists when the file is broken (logged).
const Templates& boardTemplates();

// False (with the reason) when the templates cannot make a board.
bool handOverDaily(const pj::CalendarDate& date, const std::string& returnScene, std::string* error = nullptr);

// The board of a date, made once per process and kept (the menu card and the scene both show it).
const pj::DailyBoard* dailyBoard(const pj::CalendarDate& date);

}  // namespace cs::daily
