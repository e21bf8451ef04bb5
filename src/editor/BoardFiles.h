// The player's own boards: one JSON file each in the "boards" folder of the data folder, written
// atomically, named by number (the player's title lives inside the file, never in a path). A file
// holds the title, the level record, and the code and optimum once the solver has proven it.
#pragma once
#include <string>
#include <vector>

#include "parkingjam/data/LevelData.h"

namespace cs::editor {

struct SavedBoard {
    std::string file;   // its file name inside the folder, e.g. "board-003.json"
    std::string title;  // "BOARD 3"
    LevelData record;
    int optimum = -1;   // proven fewest swipes; -1 when not proven
    std::string code;   // set with the optimum
};

std::string boardsFolder();  // <data folder>/boards

// Writes `board` to its file, or to the next free number when `file` is empty (and sets it).
bool saveBoard(const std::string& folder, SavedBoard& board, std::string* error = nullptr);
// Every readable board, by file name; files that do not read are named in the log and skipped.
std::vector<SavedBoard> listBoards(const std::string& folder);
bool deleteBoard(const std::string& folder, const std::string& file);

}  // namespace cs::editor
