/*
 * Puts a solver verdict into sentences for the player. The headline and the reason branch on the
 * same verdict kind, and both take vehicle names from the templates through the board's vehicle
 * index. The board and templates passed in must therefore be the ones the verdict was made for.
 */
#include "editor/VerdictText.h"

#include <cctype>

namespace cs::editor {
namespace {

std::string vehicleName(const pj::Board& b, int vi, const Templates& t) {
    const auto& v = b.vehicles[static_cast<std::size_t>(vi)];
    // Checked before the name lookup, so a vehicle without a valid template gets a neutral name
    // instead of an out-of-range read.
    if (v.templateIndex < 0 || v.templateIndex >= static_cast<int>(t.vehicles.size())) return "the vehicle";
    return "the " + t.vehicles[static_cast<std::size_t>(v.templateIndex)].name;
}

std::string obstacleName(const pj::Obstacle& o, const pj::Board& b, const Templates& t) {
    switch (o.kind) {
        case pj::Obstacle::Kind::Hurdle: return "a hurdle";
        case pj::Obstacle::Kind::Water: return "water";
        case pj::Obstacle::Kind::Vehicle: return vehicleName(b, o.vehicle, t);
        case pj::Obstacle::Kind::Open: break;
    }
    return "nothing";
}

}  // namespace

std::string lowerFirst(std::string s) {
    // tolower is undefined for negative values, which a plain char can hold for non-ASCII text,
    // hence the cast to unsigned char first.
    if (!s.empty()) s[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(s[0])));
    return s;
}

std::string verdictHeadline(const pj::Verdict& v, const pj::Board& b, const Templates& t) {
    switch (v.kind) {
        case pj::Verdict::Kind::Solvable:
            return "Solvable in " + std::to_string(v.moves) + (v.moves == 1 ? " move" : " moves");
        case pj::Verdict::Kind::NoWayOut:
            if (v.stuckVehicle >= 0) return "No way out for " + vehicleName(b, v.stuckVehicle, t);
            return "No way out";
        case pj::Verdict::Kind::Unknown: break;
    }
    return "Too big to prove";
}

std::string verdictReason(const pj::Verdict& v, const pj::Board& b, const Templates& t) {
    if (v.kind == pj::Verdict::Kind::Solvable) return "Every vehicle can get out: share it!";
    if (v.kind == pj::Verdict::Kind::Unknown) return "The solver gave up on this one: make it smaller";
    if (v.stuckVehicle < 0) return "Nothing can move";
    const std::string a = obstacleName(v.ahead, b, t), c = obstacleName(v.behind, b, t);
    // These sentences name only hurdles and water, so they fit only when both ends are one of
    // those. With water ahead and a hurdle behind, a and c differ and the mixed sentence is used.
    if (v.blockedForGood) {
        if (a == c) return a == "water" ? "Water lies in its lane both ways" : "A hurdle blocks its lane both ways";
        return "A hurdle and water block its lane";
    }
    // Tested before the sentences below, which would otherwise read "Held in by nothing and ...".
    if (v.ahead.kind == pj::Obstacle::Kind::Open || v.behind.kind == pj::Obstacle::Kind::Open)
        return "Whatever moves first, it stays boxed in";
    if (a == c) return "Boxed in by " + a + " both ways";
    return "Held in by " + a + " and " + c;
}

}  // namespace cs::editor
