// Checks on parking-jam content beyond its JSON shape: what a file may say that the game cannot
// play (more vehicles than a board holds, a vehicle off the board or under the ground, a speed or
// size that is not positive, a template that does not exist). Each problem names the file, the
// record and the field, so whoever edits content can find it.
#pragma once
#include <string>
#include <vector>

#include "parkingjam/data/LevelData.h"
#include "parkingjam/data/Templates.h"

namespace cs {

// Problems of the template lists, one line each; empty when every template is usable.
std::vector<std::string> checkTemplates(const Templates& templates, const std::string& file);

// Problems of one level record (its index in the pack) against the templates; empty when it can be
// built and played.
std::vector<std::string> checkLevel(const LevelData& level, int record, const Templates& templates,
                                    const std::string& file);

// checkLevel over a whole pack: entry i holds record i's problems joined by "; ", or is empty.
std::vector<std::string> checkLevelPack(const std::vector<LevelData>& levels, const Templates& templates,
                                        const std::string& file);

}  // namespace cs
