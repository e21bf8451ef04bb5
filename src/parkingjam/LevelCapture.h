// Authoring tools that turn a board built by hand into level records: SpawnScriptableLevel fills one
// LevelData from its board when the scene starts, LevelDataInfo captures reference boards in local
// values, and ChildRenaming numbers the children of an object.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Sequence.h"
#include "parkingjam/data/LevelData.h"

namespace cs {

class ParkingJamLevel;

// Sits on a board's level object next to its ParkingJamLevel. An incomplete board (no vehicle or
// hurdle container, fewer vehicles than the level state counts, a child without its template
// number) is an authoring error: it is logged and the record is left as it was.
class SpawnScriptableLevel : public Component {
  public:
    std::shared_ptr<LevelData> lvlData;
    Ref<ParkingJamLevel> _parkingJamLvl;
    float delay = 0.01f;

    void Start() override;

  private:
    Sequence captureBoard();
    Sequence captureRoutes();
    bool boardIsComplete();  // logs what is missing
    void stop(const std::string& why);

    bool routesPending_ = false;
    bool failed_ = false;
};

// Captures reference boards (child 0 vehicles, child 1 hurdles, child 2 pedestrians) into AllLevels.
class LevelDataInfo : public Component {
  public:
    using LevelInfo = cs::LevelInfo;

    std::vector<LevelInfo> AllLevels;
    std::vector<Ref<GameObject>> refObjs;

    // Appends one record per reference board; nothing is appended when any board is incomplete.
    void SetAllData();
    // The routes of the pedestrians of refObjs[levelNum], in local values, into lvl.
    void SetWaypointsInfo(int levelNum, LevelInfo& lvl);

  private:
    bool boardsAreComplete() const;
};

class ChildRenaming : public Component {
  public:
    enum class NameRules : std::int32_t { NoZero = 0, OneZero = 1, DoubleZero = 2 };

    std::string Name = "Level-%d";
    NameRules _rule = NameRules::NoZero;

    // Children in order, numbered from 1. A Name without "%d" under a numbering rule renames none.
    void Rename();
    void Rename(GameObject* obj, int Index);

  private:
    // Empty when Name cannot be numbered under the rule.
    std::optional<std::string> numberedName(int Index) const;

    std::vector<std::string> separators_{"%d"};
};

}  // namespace cs
