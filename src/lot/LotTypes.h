// The lot mode's enumerations (stored as 32-bit integers with these values) and the one rule that
// decides which car a slot takes. Plain data, no engine, so tools and tests use it directly.
#pragma once
#include <cstdint>

namespace cs {

enum class Cartype : std::int32_t {
    simple = 0,
    NumOne,
    NumTwo,
    NumThree,
    NumFour,
    NumFive,
    NumSix,
    NumSeven,
    NumEight,
    NumNine,
    NumTen,
    NumEleven,
    NumTwelve,
    NumThirteen,
    NumForteen,
    NumFifteen,
    PetrolCar = 16,
    PowerCar = 17,
    DisableCar = 18,
    TaxiCar = 19,
    AmbulanceCar = 20,
};

// Every number sits one below the car of the same number.
enum class Destinationtype : std::int32_t {
    None = -1,
    NumOne = 0,
    NumTwo,
    NumThree,
    NumFour,
    NumFive,
    NumSix,
    NumSeven,
    NumEight,
    NumNine,
    NumTen,
    NumEleven,
    NumTwelve,
    NumThirteen,
    NumForteen,
    NumFifteen,
    PetrolPump = 15,
    PowerPump = 16,
    DisableSection = 17,
    TaxiSection = 18,
    AmbulanceSection = 19,
};

enum class CurrentParkState : std::int32_t { IsFree = 0, IsFilled = 1, NotPurchased = 2 };
enum class DestinationSides : std::int32_t { None = 0, Right = 1, Left = 2 };
enum class CarSituationStates : std::int32_t { CanMove = 0, Movning = 1, IsParked = 2, IsFreenNow = 3 };

inline constexpr std::int32_t kLastNumberedCar = 15;

// Every lot car's body on the ground, metres: the models, the traffic rules and the overlap probe agree.
inline constexpr float kCarLength = 3.4f;
inline constexpr float kCarWidth = 1.5f;
inline constexpr std::int32_t kFirstSection = 15;
inline constexpr std::int32_t kLastSection = 19;

// Simple cars park anywhere; numbered cars need their number as the slot's primary type, special
// cars their section as its secondary type. A car type outside the table is refused.
constexpr bool slotAccepts(Cartype car, Destinationtype primary, Destinationtype secondary) {
    const auto c = static_cast<std::int32_t>(car);
    if (c == 0) return true;
    if (c >= 1 && c <= kLastNumberedCar) return static_cast<std::int32_t>(primary) == c - 1;
    if (c >= 16 && c <= 20) return static_cast<std::int32_t>(secondary) == c - 1;
    return false;
}

constexpr bool isSection(std::int32_t v) {
    return v >= kFirstSection && v <= kLastSection;
}

}  // namespace cs
