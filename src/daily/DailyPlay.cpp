/*
 * Makes the board of a date from the shipped templates, keeps it for the rest of the process, and
 * packs it into the HandedBoard that GameManager holds for the parking scene. The win callback in
 * that package leads back to the daily record.
 */
#include "daily/DailyPlay.h"

#include <exception>
#include <map>

#include "core/GameManager.h"
#include "daily/DailyRecord.h"
#include "engine/Log.h"
#include "frontend/BoardTemplates.h"

namespace cs::daily {

const Templates& boardTemplates() { return ui::shippedBoardTemplates(); }

const pj::DailyBoard* dailyBoard(const pj::CalendarDate& date) {
    // Map entries do not move when others are added, so returned pointers stay valid. A failed
    // date is not stored: the next call tries again and logs again.
    static std::map<std::int64_t, pj::DailyBoard> made;
    const std::int64_t key = pj::dayNumber(date);
    if (auto it = made.find(key); it != made.end()) return &it->second;
    try {
        return &made.emplace(key, pj::makeDailyBoard(date, boardTemplates())).first->second;
    } catch (const std::exception& e) {
        Debug::LogError("Daily board of " + pj::calendarDateText(date) + ": " + e.what());
        return nullptr;
    }
}

bool handOverDaily(const pj::CalendarDate& date, const std::string& returnScene, std::string* error) {
    const pj::DailyBoard* board = dailyBoard(date);
    if (!board) {
        if (error) *error = "no daily board for " + pj::calendarDateText(date) + " (see the log)";
        return false;
    }
    HandedBoard h;
    h.code = board->code;
    h.label = "DAILY  #  " + pj::calendarDateText(date);
    h.origin = "daily";
    h.returnScene = returnScene;
    h.backLabel = returnScene == "MainMenu" ? "HOME" : "BACK";
    h.optimum = board->optimum;
    // The date is captured by value, but today() is read at the win: a board finished after
    // midnight can improve its best without counting as won on its day.
    h.onWon = [date](int swipes) { recordWin(date, swipes, today()); };
    GameManager::Instance().handedBoard = std::move(h);
    return true;
}

}  // namespace cs::daily
