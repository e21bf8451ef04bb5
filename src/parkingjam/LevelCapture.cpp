/*
 * Copies hand-built boards into level records in two ways, and numbers child objects by a name
 * pattern. The scene way runs as coroutines: Start launches captureBoard, which checks the whole
 * board and then reads pedestrians, vehicles and hurdles in world values, while captureRoutes
 * collects the walking routes beside it. The two meet through routesPending_, which holds back the
 * completion message, and failed_, which either can raise. The reference way, SetAllData, runs in
 * one go without waits and reads local values, after checking all boards so that AllLevels gets a
 * record for each of them or none.
 */
#include "parkingjam/LevelCapture.h"

#include <cstdlib>

#include "engine/Log.h"
#include "parkingjam/CharacterInfo.h"
#include "parkingjam/Hurdle.h"
#include "parkingjam/MovementScript.h"
#include "parkingjam/ParkingJamLevel.h"
#include "parkingjam/Waypoints.h"

namespace cs {

namespace {

// Pedestrians record their routes on their first frame; this leaves every one of them time to do so.
constexpr double kRouteSettleTime = 0.2;

// Gives null for a null parent or an index out of range, so calls can be nested: a missing group
// makes the lookup of its child null too.
GameObject* childObject(const GameObject* parent, int i) {
    if (!parent || i < 0 || i >= parent->transform()->childCount()) return nullptr;
    return parent->child(i)->gameObject();
}

// Children past the end count as failures, while a count of 0 passes even for a null parent. That
// is how a board without a pedestrian container gets through boardIsComplete: childCountOf gives 0
// for it.
template <class T>
bool everyChildHas(const GameObject* parent, int count) {
    for (int i = 0; i < count; ++i) {
        GameObject* c = childObject(parent, i);
        if (!c || !c->GetComponent<T>()) return false;
    }
    return true;
}

int childCountOf(const GameObject* obj) {
    return obj ? obj->transform()->childCount() : 0;
}

}  // namespace

// ---- SpawnScriptableLevel ----

void SpawnScriptableLevel::Start() {
    // May come back null; boardIsComplete reports that after the first wait.
    _parkingJamLvl = GetComponent<ParkingJamLevel>();
    if (!lvlData) {
        Debug::LogError("SpawnScriptableLevel on " + name() + ": no level record to fill");
        return;
    }
    if (!lvlData->dataAlreadyStored) StartCoroutine(captureBoard());
}

// Only raises the flag and logs; it cannot end a coroutine. The caller has to leave its own loop,
// and the other coroutine finds failed_ at its own checks: captureRoutes after each wait,
// captureBoard just before it reports completion.
void SpawnScriptableLevel::stop(const std::string& why) {
    failed_ = true;
    Debug::LogError("SpawnScriptableLevel on " + name() + ": " + why + "; capture stopped");
}

bool SpawnScriptableLevel::boardIsComplete() {
    auto fail = [this](const std::string& why) {
        stop(why);
        return false;
    };
    const ParkingJamLevel* lvl = _parkingJamLvl.get();
    if (!lvl) return fail("no ParkingJamLevel next to it");
    const GameObject* vehicles = lvl->vehiclesContainer.get();
    const GameObject* hurdles = lvl->hurldesParentObj.get();
    const GameObject* peds = lvl->characters.get();
    if (!vehicles) return fail("no vehicle container");
    if (!hurdles) return fail("no hurdle container");
    // totalVehicles may be smaller than the child count: with 5 counted and 7 children, children 0
    // to 4 are checked and captured and the last two are ignored. A negative count has to be
    // refused as well, because captureBoard casts it to an unsigned size.
    if (lvl->totalVehicles < 0 || lvl->totalVehicles > childCountOf(vehicles))
        return fail("totalVehicles is " + std::to_string(lvl->totalVehicles) +
                    " but the vehicle container has " + std::to_string(childCountOf(vehicles)) + " children");
    if (!everyChildHas<MovementScript>(vehicles, lvl->totalVehicles))
        return fail("a vehicle without MovementScript");
    if (!everyChildHas<HurdleInfo>(hurdles, childCountOf(hurdles)))
        return fail("a hurdle without HurdleInfo");
    if (!everyChildHas<CharacterInfo>(peds, childCountOf(peds)))
        return fail("a pedestrian without CharacterInfo");
    return true;
}

Sequence SpawnScriptableLevel::captureBoard() {
    co_await Wait(delay);
    // Checked before anything is written, so a broken board leaves the record as it was.
    if (!boardIsComplete()) co_return;
    LevelData& data = *lvlData;

    // Without this container the character fields stay as they were and routesPending_ stays
    // false, so the final wait passes at once.
    if (const GameObject* peds = _parkingJamLvl->characters.get()) {
        data.hasCharactersInIt = true;
        const auto n = static_cast<std::size_t>(childCountOf(peds));
        data.characterPrefabIndexArr.assign(n, 0);
        data.characterPOSArr.assign(n, glm::vec3(0.0f));
        data.characterROTArr.assign(n, glm::vec3(0.0f));
        // No wait lies between the board check and this loop, so the children and their
        // CharacterInfo are still there and need no null test, unlike in the timed loops below.
        for (std::size_t i = 0; i < n; ++i) {
            GameObject* p = childObject(peds, static_cast<int>(i));
            data.characterPrefabIndexArr[i] = p->GetComponent<CharacterInfo>()->prefabIndex;
            data.characterPOSArr[i] = p->transform()->position();
            data.characterROTArr[i] = p->transform()->eulerAngles();
        }
        // Raised before captureRoutes starts, which lowers it on its way out.
        routesPending_ = true;
        StartCoroutine(captureRoutes());
    }

    const auto vehicleCount = static_cast<std::size_t>(_parkingJamLvl->totalVehicles);
    data.vehiclePrefabIndexArr.assign(vehicleCount, 0);
    data.vehiclePOSArr.assign(vehicleCount, glm::vec3(0.0f));
    data.vehicleROTArr.assign(vehicleCount, glm::vec3(0.0f));
    // The slots are sized up front and filled one per delay, so 20 vehicles at 0.01 take about 0.2
    // seconds or more. If the capture stops at vehicle 3, slots 0 to 2 hold values and the rest
    // stay zero.
    for (std::size_t i = 0; i < vehicleCount; ++i) {
        // The board may change between the timed steps; whatever has gone by now ends the capture.
        GameObject* v = _parkingJamLvl
                            ? childObject(_parkingJamLvl->vehiclesContainer.get(), static_cast<int>(i))
                            : nullptr;
        const MovementScript* ms = v ? v->GetComponent<MovementScript>() : nullptr;
        if (!ms) {
            stop("vehicle " + std::to_string(i) + " is gone");
            co_return;
        }
        data.vehiclePrefabIndexArr[i] = ms->prefabIndex;
        data.vehiclePOSArr[i] = v->transform()->position();
        data.vehicleROTArr[i] = v->transform()->eulerAngles();
        co_await Wait(delay);
    }

    // With the level state gone the count falls to 0 and the loop is skipped; the test after it
    // then reports the loss.
    const auto hurdleCount =
        static_cast<std::size_t>(_parkingJamLvl ? childCountOf(_parkingJamLvl->hurldesParentObj.get()) : 0);
    data.hurdlePrefabIndexArr.assign(hurdleCount, 0);
    data.hurdlePOSArr.assign(hurdleCount, glm::vec3(0.0f));
    data.hurdleROTArr.assign(hurdleCount, glm::vec3(0.0f));
    data.hurdleSCLArr.assign(hurdleCount, glm::vec3(0.0f));
    for (std::size_t i = 0; i < hurdleCount; ++i) {
        GameObject* h = _parkingJamLvl
                            ? childObject(_parkingJamLvl->hurldesParentObj.get(), static_cast<int>(i))
                            : nullptr;
        const HurdleInfo* info = h ? h->GetComponent<HurdleInfo>() : nullptr;
        if (!info) {
            stop("hurdle " + std::to_string(i) + " is gone");
            co_return;
        }
        data.hurdlePrefabIndexArr[i] = info->prefabIndex;
        data.hurdlePOSArr[i] = h->transform()->position();
        data.hurdleROTArr[i] = h->transform()->eulerAngles();
        data.hurdleSCLArr[i] = h->transform()->localScale();
        co_await Wait(delay);
    }

    if (!_parkingJamLvl) {
        stop("the level state is gone");
        co_return;
    }
    if (_parkingJamLvl->isAllSidesLevel) data.isAllSidesLevel = true;
    if (_parkingJamLvl->isWaterLevel) data.isWaterLevel = true;
    co_await NextFrame();
    // A board with few vehicles is done before its routes are; completion is only reported once
    // the record holds everything.
    co_await WaitUntil([this] { return !routesPending_; });
    // captureRoutes may have failed while the vehicles and hurdles were still being read to the
    // end.
    if (failed_) co_return;
    Debug::Log("Save Completed");
}

// The container and its child count are looked up afresh on each pass, because the board can
// change during the wait. Each way out of the loop reaches the last line, which lowers
// routesPending_; without that captureBoard would wait forever.
Sequence SpawnScriptableLevel::captureRoutes() {
    co_await Wait(kRouteSettleTime);
    if (!failed_) {
        lvlData->characterWPArr.clear();
        for (int i = 0;; ++i) {
            const GameObject* peds = _parkingJamLvl ? _parkingJamLvl->characters.get() : nullptr;
            if (!peds) {
                stop("the pedestrian container is gone");
                break;
            }
            if (i >= childCountOf(peds)) break;
            const CharacterInfo* ci = childObject(peds, i)->GetComponent<CharacterInfo>();
            if (!ci) {
                stop("pedestrian " + std::to_string(i) + " has no CharacterInfo");
                break;
            }
            lvlData->characterWPArr.push_back(ci->_waypointInfo);
            co_await Wait(delay);
            // captureBoard may have stopped during the wait.
            if (failed_) break;
        }
    }
    routesPending_ = false;
}

// ---- LevelDataInfo ----

bool LevelDataInfo::boardsAreComplete() const {
    // The first fault found ends the whole check. The child count is tested before the groups are
    // searched, since a missing group would otherwise count as an empty one and pass.
    for (std::size_t b = 0; b < refObjs.size(); ++b) {
        const GameObject* board = refObjs[b].get();
        std::string why;
        if (!board)
            why = "is missing";
        else if (board->transform()->childCount() < 3)
            why = "needs vehicle, hurdle and pedestrian groups as its first three children";
        else if (!everyChildHas<MovementScript>(childObject(board, 0), childCountOf(childObject(board, 0))))
            why = "has a vehicle without MovementScript";
        else if (!everyChildHas<HurdleInfo>(childObject(board, 1), childCountOf(childObject(board, 1))))
            why = "has a hurdle without HurdleInfo";
        else if (!everyChildHas<CharacterInfo>(childObject(board, 2), childCountOf(childObject(board, 2))))
            why = "has a pedestrian without CharacterInfo";
        if (!why.empty()) {
            Debug::LogError("LevelDataInfo on " + name() + ": reference board " + std::to_string(b) + " " +
                            why + "; nothing captured");
            return false;
        }
    }
    return true;
}

// The component lookups below go without null tests because boardsAreComplete has just passed and
// nothing waits in between.
void LevelDataInfo::SetAllData() {
    if (!boardsAreComplete()) return;
    for (std::size_t b = 0; b < refObjs.size(); ++b) {
        const GameObject* board = refObjs[b].get();
        LevelInfo info;
        const GameObject* vehicles = childObject(board, 0);
        for (int i = 0; i < childCountOf(vehicles); ++i) {
            const Transform* t = vehicles->child(i);
            info.vehiclePrefabIndexArr.push_back(
                t->gameObject()->GetComponent<MovementScript>()->prefabIndex);
            info.vehiclePOSArr.push_back(t->localPosition());
            info.vehicleROTArr.push_back(t->localEulerAngles());
        }
        const GameObject* hurdles = childObject(board, 1);
        for (int i = 0; i < childCountOf(hurdles); ++i) {
            const Transform* t = hurdles->child(i);
            info.hurdlePrefabIndexArr.push_back(t->gameObject()->GetComponent<HurdleInfo>()->prefabIndex);
            info.hurdlePOSArr.push_back(t->localPosition());
            info.hurdleROTArr.push_back(t->localEulerAngles());
            info.hurdleSCLArr.push_back(t->localScale());
        }
        const GameObject* peds = childObject(board, 2);
        for (int i = 0; i < childCountOf(peds); ++i) {
            const Transform* t = peds->child(i);
            info.characterPrefabIndexArr.push_back(
                t->gameObject()->GetComponent<CharacterInfo>()->prefabIndex);
            info.characterPOSArr.push_back(t->localPosition());
            info.characterROTArr.push_back(t->localEulerAngles());
        }
        // On a board without pedestrians characterWPArr stays without a value instead of holding
        // an empty list.
        if (childCountOf(peds) > 0) SetWaypointsInfo(static_cast<int>(b), info);
        AllLevels.push_back(std::move(info));
    }
}

// Callable from outside, so it checks the board number and the pedestrian group itself; on failure
// lvl is left unchanged.
void LevelDataInfo::SetWaypointsInfo(int levelNum, LevelInfo& lvl) {
    const GameObject* board = levelNum >= 0 && levelNum < static_cast<int>(refObjs.size())
                                  ? refObjs[static_cast<std::size_t>(levelNum)].get()
                                  : nullptr;
    const GameObject* peds = childObject(board, 2);
    if (!peds) {
        Debug::LogError("LevelDataInfo on " + name() + ": reference board " + std::to_string(levelNum) +
                        " has no pedestrian group; no routes captured");
        return;
    }
    lvl.characterWPArr.emplace();
    // One route is added per pedestrian, empty when no walker is found, so entry p belongs to
    // pedestrian p as in the other character arrays.
    for (int p = 0; p < childCountOf(peds); ++p) {
        WaypointInfo route;
        // The walker is looked for on the pedestrian's first child, not on the pedestrian itself.
        if (const GameObject* body = childObject(childObject(peds, p), 0)) {
            const PedestrianWalker* walker = body->GetComponent<Waypoints>();
            if (!walker) walker = body->GetComponent<Waypoints1>();
            if (walker) {
                for (const Ref<GameObject>& point : walker->waypoints) {
                    // Empty points are skipped and the count is taken from what was stored: four
                    // points with one empty give a waypointsCount of 3.
                    if (!point) continue;
                    route.waypointPOSArr.push_back(point->transform()->localPosition());
                    route.waypointROTArr.push_back(point->transform()->localEulerAngles());
                }
                route.waypointsCount = static_cast<std::int32_t>(route.waypointPOSArr.size());
            }
        }
        lvl.characterWPArr->push_back(std::move(route));
    }
}

// ---- ChildRenaming ----

std::optional<std::string> ChildRenaming::numberedName(int Index) const {
    // Splits Name at the first "%d" and puts the padded number between the pieces: "Level-%d" with
    // 7 gives Level-7, Level-07 or Level-007 under the three rules. A value outside those rules
    // gives the head alone, which is the whole Name when it has no "%d".
    const std::string& sep = separators_.front();
    const std::size_t at = Name.find(sep);
    const std::string head = Name.substr(0, at);
    std::size_t width = 0;
    switch (_rule) {
        case NameRules::NoZero:
            width = 1;
            break;
        case NameRules::OneZero:
            width = 2;
            break;
        case NameRules::DoubleZero:
            width = 3;
            break;
        default:
            return head;
    }
    if (at == std::string::npos) return std::nullopt;
    // The piece between the first and any second "%d", as splitting the name would give.
    const std::size_t tailStart = at + sep.size();
    // "A%dB%dC" with 3 gives A3B under NoZero: the second marker and what follows it are dropped.
    const std::size_t tailEnd = Name.find(sep, tailStart);
    const std::string tail =
        Name.substr(tailStart, tailEnd == std::string::npos ? std::string::npos : tailEnd - tailStart);

    // Widened before abs, since the smallest int has no positive counterpart in int. Padding
    // counts digits only and cuts nothing: -5 at width 2 becomes -05, and 1234 at width 3 stays
    // whole.
    std::string digits = std::to_string(std::abs(static_cast<long long>(Index)));
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    return head + (Index < 0 ? "-" : "") + digits + tail;
}

void ChildRenaming::Rename(GameObject* obj, int Index) {
    if (!obj) return;
    if (auto n = numberedName(Index)) {
        obj->name = *n;
        return;
    }
    Debug::LogError("ChildRenaming on " + name() + ": Name \"" + Name + "\" has no %d to number; " +
                    obj->name + " keeps its name");
}

// Whether a name can be built depends on Name and _rule, not on the index, so one trial with 1
// settles it for all children and logs one error instead of one per child.
void ChildRenaming::Rename() {
    if (!numberedName(1)) {
        Debug::LogError("ChildRenaming on " + name() + ": Name \"" + Name +
                        "\" has no %d to number; nothing renamed");
        return;
    }
    const int n = transform()->childCount();
    for (int i = 0; i < n; ++i) Rename(transform()->GetChild(i)->gameObject(), i + 1);
}

}  // namespace cs
