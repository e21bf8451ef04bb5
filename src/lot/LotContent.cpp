/*
 * Turns the JSON text of the lot levels into range-checked records, or throws std::runtime_error
 * with a message that says where the mistake is. loadLotLevels reads the file and passes its text
 * to parseLotLevels, which parses it and builds the records in order through parseLevel. Reader
 * does the typed reads and adds the level's label to its messages. The first bad value ends the
 * whole load, so a caller gets the complete list or none of it.
 */
#include "lot/LotContent.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "engine/json/JsonBounds.h"

namespace cs {
namespace {

using nlohmann::json;

// Wraps JSON access so that a missing or mistyped field fails with its key and the level in the
// message. fail never returns, which lets the callers go on without checking a result.
struct Reader {
    std::string where;
    [[noreturn]] void fail(const std::string& what) const { throw std::runtime_error(where + ": " + what); }

    const json& member(const json& o, const char* key) const {
        if (!o.is_object() || !o.contains(key)) fail(std::string("missing \"") + key + "\"");
        return o.at(key);
    }
    float num(const json& o, const char* key) const {
        const json& v = member(o, key);
        if (!v.is_number()) fail(std::string("\"") + key + "\" is not a number");
        return v.get<float>();
    }
    // The fallback stands in only for an absent key. A key that is present with the wrong type
    // still fails, so a typing mistake is not hidden by the default.
    float num(const json& o, const char* key, float fallback) const {
        return o.contains(key) ? num(o, key) : fallback;
    }
    int integer(const json& o, const char* key) const {
        const json& v = member(o, key);
        // A number written with a fraction is refused, even 3.0, because the parser stores it as
        // floating point.
        if (!v.is_number_integer()) fail(std::string("\"") + key + "\" is not an integer");
        return v.get<int>();
    }
    int integer(const json& o, const char* key, int fallback) const {
        return o.contains(key) ? integer(o, key) : fallback;
    }
    glm::vec3 vec(const json& o, const char* key) const {
        const json& v = member(o, key);
        // Height may be left out and is then 0; x and z are required.
        return {num(v, "x"), num(v, "y", 0.0f), num(v, "z")};
    }
    LotRect rect(const json& v) const {
        if (!v.is_array() || v.size() != 4) fail("a rectangle is [minX, minZ, maxX, maxZ]");
        for (const auto& e : v)
            if (!e.is_number()) fail("a rectangle is [minX, minZ, maxX, maxZ]");
        LotRect r{v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v[3].get<float>()};
        // Also refuses corners given in the wrong order, such as [4, 0, 2, 6], since inside and
        // the ground checks rely on min being below max.
        if (!(r.minX < r.maxX && r.minZ < r.maxZ)) fail("a rectangle has no area");
        return r;
    }
    LotPose pose(const json& o, const char* key) const {
        const json& v = member(o, key);
        // Yaw is in degrees, as parseLevel's conversion to radians shows, and defaults to 0.
        return {{num(v, "x"), num(v, "y", 0.0f), num(v, "z")}, num(v, "yaw", 0.0f)};
    }
    LotCameraPose camera(const json& o, const char* key) const {
        const json& v = member(o, key);
        LotCameraPose c;
        c.position = vec(v, "position");
        c.euler = vec(v, "euler");
        c.fieldOfView = num(v, "fieldOfView");
        if (c.fieldOfView < 5.0f || c.fieldOfView > 120.0f) fail("camera field of view outside 5..120");
        return c;
    }
};

// An unknown name is an error and not a silent None, so a misspelt section cannot turn into a
// plain slot.
Destinationtype sectionFromName(const Reader& r, const std::string& s) {
    if (s == "none") return Destinationtype::None;
    if (s == "pumps") return Destinationtype::PetrolPump;
    if (s == "power") return Destinationtype::PowerPump;
    if (s == "disabled") return Destinationtype::DisableSection;
    if (s == "taxi") return Destinationtype::TaxiSection;
    if (s == "ambulance") return Destinationtype::AmbulanceSection;
    r.fail("unknown section \"" + s + "\"");
}

DestinationSides sideFromName(const Reader& r, const std::string& s) {
    if (s == "none") return DestinationSides::None;
    if (s == "right") return DestinationSides::Right;
    if (s == "left") return DestinationSides::Left;
    r.fail("unknown side \"" + s + "\"");
}

// The edges count as inside, so a point exactly on the border between two rectangles is on the
// ground.
bool inside(const LotRect& r, const glm::vec3& p) {
    return p.x >= r.minX && p.x <= r.maxX && p.z >= r.minZ && p.z <= r.maxZ;
}

// Reads one level and checks it as it goes. index counts from 0, while messages and the default
// name count from 1. Required keys go through Reader; the few direct value() calls can throw
// json's own exception on a wrong type, which parseLotLevels converts.
LotLevelRecord parseLevel(const json& j, int index) {
    Reader r{"lot level " + std::to_string(index + 1)};
    if (!j.is_object()) r.fail("not an object");
    LotLevelRecord L;
    L.name = j.value("name", std::string("Lot ") + std::to_string(index + 1));
    L.PoolingSpeed = r.num(j, "PoolingSpeed", 3.0f);
    // Zero would make the supply look for free stands every frame; a negative wait is no wait.
    if (!(L.PoolingSpeed > 0.0f) || L.PoolingSpeed > 600.0f) r.fail("\"PoolingSpeed\" outside (0, 600] seconds");
    // The size is a pair whose second part, y, holds the depth given as z. It has to be settled
    // before the slots are read, because each bay rectangle is computed from it.
    if (j.contains("baySize")) L.baySize = {r.num(j.at("baySize"), "x"), r.num(j.at("baySize"), "z")};
    if (!(L.baySize.x >= 2.0f && L.baySize.x <= 10.0f && L.baySize.y >= 4.0f && L.baySize.y <= 20.0f))
        r.fail("\"baySize\" outside 2..10 x 4..20 metres");
    for (const auto& w : r.member(j, "walkable")) L.walkable.push_back(r.rect(w));
    if (L.walkable.empty()) r.fail("no walkable ground");
    if (j.contains("obstacles"))
        for (const auto& o : j.at("obstacles")) {
            LotObstacle ob;
            ob.rect = r.rect(r.member(o, "rect"));
            ob.height = r.num(o, "height", 1.0f);
            ob.kind = o.value("kind", std::string("planter"));
            L.obstacles.push_back(ob);
        }
    for (const auto& s : r.member(j, "stands")) {
        LotStandRecord st;
        st.stand = r.pose(s, "stand");
        st.entry = r.pose(s, "entry");
        st.price = r.integer(s, "price");
        // The record is not in the list yet, so size() + 1 is this stand's own number, counted
        // from 1. Slots use the same trick.
        if (st.price < 0) r.fail("stand " + std::to_string(L.stands.size() + 1) + ": a negative \"price\"");
        L.stands.push_back(st);
    }
    for (const auto& s : r.member(j, "slots")) {
        LotSlotRecord sl;
        sl.park = r.pose(s, "park");
        sl.backOut = r.vec(s, "backOut");
        const int number = r.integer(s, "number", 0);
        if (number < 0 || number > kLastNumberedCar) r.fail("slot number outside 0..15");
        // The file counts numbered slots from 1 and the enum value is one lower: 1 becomes 0 and
        // 15 becomes 14. A missing number reads as 0 and becomes -1.
        sl.number = static_cast<Destinationtype>(number - 1);
        sl.section = sectionFromName(r, s.value("section", std::string("none")));
        sl.side = sideFromName(r, s.value("side", std::string("none")));
        sl.price = r.integer(s, "price");
        if (sl.price < 0) r.fail("slot " + std::to_string(L.slots.size() + 1) + ": a negative \"price\"");
        const float yaw = glm::radians(sl.park.yaw);
        // The bay's centre lies 0.25 behind the parking point, against the direction the yaw
        // faces. With yaw 0 and a point at z = 10, the centre is at z = 9.75.
        const glm::vec3 centre = sl.park.position - 0.25f * glm::vec3(std::sin(yaw), 0.0f, std::cos(yaw));
        // Bays face along z or x; a turned bay swaps its width and depth.
        const bool alongZ = std::abs(std::cos(yaw)) > 0.5f;
        // Half extents along x and z. A 3 x 6 bay at yaw 0 gets 1.5 and 3; at yaw 90 the cosine is
        // about 0, so it gets 3 and 1.5. The result is an axis-aligned rectangle, which fits
        // quarter turns only.
        const float hw = (alongZ ? L.baySize.x : L.baySize.y) / 2,
                    hd = (alongZ ? L.baySize.y : L.baySize.x) / 2;
        sl.bay = {centre.x - hw, centre.z - hd, centre.x + hw, centre.z + hd};
        L.slots.push_back(sl);
    }
    // Checked before the active counts below, whose allowed range of 1 to the list size needs at
    // least one entry.
    if (L.stands.size() < 1 || L.stands.size() > 8) r.fail("a lot has 1 to 8 stands");
    if (L.slots.size() < 1 || L.slots.size() > 40) r.fail("a lot has 1 to 40 slots");
    L.exitPoint = r.vec(j, "exit");
    L.outOfPlay = r.vec(j, "outOfPlay");
    L.nextLevelTag = r.vec(j, "nextLevelTag");
    L.nbrOfActiveStands = r.integer(j, "nbrOfActiveStands");
    L.nbrOfActiveParkObjs = r.integer(j, "nbrOfActiveParkObjs");
    L.startPlacingNumCars = r.integer(j, "startPlacingNumCars");
    L.startPlacingOtherCars = r.integer(j, "startPlacingOtherCars");
    L.MoveCamToNextPos = r.integer(j, "MoveCamToNextPos");
    L.nextLevelPrice = r.integer(j, "nextLevelPrice");
    // A negative price would pay the player for buying the next lot.
    if (L.nextLevelPrice < 0) r.fail("a negative \"nextLevelPrice\"");
    // At least one stand and one slot start active, and neither count may exceed its list.
    if (L.nbrOfActiveStands < 1 || L.nbrOfActiveStands > static_cast<int>(L.stands.size()))
        r.fail("nbrOfActiveStands outside 1..stands");
    if (L.nbrOfActiveParkObjs < 1 || L.nbrOfActiveParkObjs > static_cast<int>(L.slots.size()))
        r.fail("nbrOfActiveParkObjs outside 1..slots");
    L.camera = r.camera(j, "camera");
    // The same object supplies both the camera pose and its duration, so it is read twice: once
    // through camera and once for "seconds", which defaults to 1.5.
    const json& ani = r.member(j, "CamAni");
    L.camAni = r.camera(j, "CamAni");
    L.camAniSeconds = r.num(ani, "seconds", 1.5f);
    const json& sup = r.member(j, "supply");
    L.TimeToStartCounterForAllCars = r.num(sup, "TimeToStartCounterForAllCars");
    L.SpeedToDecreaseFillerAtStand = r.num(sup, "SpeedToDecreaseFillerAtStand");
    L.SpeedToinreaseFillerAtPark = r.num(sup, "SpeedToinreaseFillerAtPark");
    // Zero is refused as well as negative values, while the start time checked next may be zero.
    if (!(L.SpeedToDecreaseFillerAtStand > 0) || !(L.SpeedToinreaseFillerAtPark > 0))
        r.fail("\"SpeedToDecreaseFillerAtStand\" and \"SpeedToinreaseFillerAtPark\" must be above 0");
    if (!(L.TimeToStartCounterForAllCars >= 0)) r.fail("a negative \"TimeToStartCounterForAllCars\"");
    if (!(L.camAniSeconds > 0)) r.fail("\"CamAni\" \"seconds\" must be above 0");
    const json& rew = r.member(j, "rewards");
    L.simpleReward = r.integer(rew, "simple");
    L.numberedReward = r.integer(rew, "numbered");
    L.specialReward = r.integer(rew, "special");
    // A negative reward takes cash from the player for every car parked.
    if (L.simpleReward < 0 || L.numberedReward < 0 || L.specialReward < 0) r.fail("a negative car reward in \"rewards\"");
    if (j.contains("tint")) L.tint = r.vec(j, "tint");
    // Each stand must lie in at least one walkable rectangle. Only the stand position is tested:
    // the entry pose, the exit and the out-of-play point may lie outside. Obstacles are not
    // considered.
    for (int i = 0; i < static_cast<int>(L.stands.size()); ++i) {
        bool onGround = false;
        for (const auto& w : L.walkable)
            onGround = onGround || inside(w, L.stands[static_cast<size_t>(i)].stand.position);
        if (!onGround) r.fail("stand " + std::to_string(i + 1) + " is off the walkable ground");
    }
    // The same test for the parking point; the bay rectangle around it may reach past the ground.
    for (int i = 0; i < static_cast<int>(L.slots.size()); ++i) {
        const auto& s = L.slots[static_cast<size_t>(i)];
        bool onGround = false;
        for (const auto& w : L.walkable) onGround = onGround || inside(w, s.park.position);
        if (!onGround) r.fail("slot " + std::to_string(i + 1) + " is off the walkable ground");
    }
    return L;
}

}  // namespace

// Accepts either a bare array or an object with a "levels" array. Every failure leaves as
// std::runtime_error, including json's own exceptions, which are not derived from it.
std::vector<LotLevelRecord> parseLotLevels(const std::string& jsonText) {
    // Runs before json::parse, so text outside the bounds is turned away before a document is
    // built from it. An empty answer means the text passed.
    if (std::string why = checkJsonText(jsonText, JsonBounds{}); !why.empty())
        throw std::runtime_error("lot levels are not valid JSON: " + why);
    json j;
    try {
        j = json::parse(jsonText);
    } catch (const json::exception& e) {
        throw std::runtime_error(std::string("lot levels are not valid JSON: ") + e.what());
    }
    // Points into j and copies nothing, so j has to outlive the loop below.
    const json* arr = &j;
    if (j.is_object() && j.contains("levels")) arr = &j.at("levels");
    if (!arr->is_array()) throw std::runtime_error("lot levels: expected {\"levels\": [...]}");
    if (arr->empty()) throw std::runtime_error("lot levels: the list of levels is empty");
    std::vector<LotLevelRecord> out;
    // Catches what Reader does not check itself, such as a "name" that is not a string. Reader's
    // own errors are runtime_error already and pass through unchanged.
    try {
        for (size_t i = 0; i < arr->size(); ++i) out.push_back(parseLevel((*arr)[i], static_cast<int>(i)));
    } catch (const json::exception& e) {
        throw std::runtime_error(std::string("lot levels: ") + e.what());
    }
    return out;
}

std::vector<LotLevelRecord> loadLotLevels(const std::string& path) {
    std::error_code ec;
    // With an error code the check does not throw for a missing path; it just returns false.
    // Directories are turned away here too.
    if (!std::filesystem::is_regular_file(path, ec))
        throw std::runtime_error("cannot read " + path + ": not a regular file");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream ss;
    ss << in.rdbuf();
    try {
        // Only runtime_error is caught here, so the file path gets into the message because
        // parseLotLevels has converted json's exceptions first. A mistake then reads as path,
        // level, and field.
        return parseLotLevels(ss.str());
    } catch (const std::runtime_error& e) {
        throw std::runtime_error(path + ": " + e.what());
    }
}

}  // namespace cs
