// The session record: what one scene tells the next within a process. Created on first use and
// never reset; a new process starts from the initial values.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace cs {

// A board another screen hands to the parking-jam scene (a board of the editor, a pasted code, the
// daily board), as its board code: the scene plays it instead of the pack's level, pays nothing for
// it, and its way out leads back to `returnScene`. `onWon` hears how many swipes the win took.
struct HandedBoard {
    std::string code;
    std::string label;          // the board's title in the scene, e.g. "DAILY  #  2026-12-25"
    std::string origin;         // "editor", "code" or "daily": analytics name it "pj_board_" + origin
    std::string returnScene = "MainMenu";
    std::string backLabel = "HOME";  // the caption of the buttons that lead back
    int optimum = -1;           // proven fewest swipes, when known
    std::function<void(int swipes)> onWon;
};

class GameManager {
public:
    static GameManager& Instance();

    bool Initialized = false;
    int32_t CurrentChallangeLevel = 0;
    bool isChallangeLevel = false;
    int32_t InterstitialShowCOunt = 0;
    int32_t videoShowCount = 0;
    // A load of this process repaired the save file or kept it aside; the main menu tells the
    // player once (TakeDamagedFileNotice).
    bool progressFileDamaged = false;
    // Set by the screen that opens "ParkingJam" on a board of its own; cleared on the way back.
    std::optional<HandedBoard> handedBoard;

    // Tests stand in for a new process.
    static void resetForTests();

private:
    GameManager() = default;
};

// Scene names in the order the splash knows them.
enum class Scenes : int32_t {
    SplashScreen = 0,
    MainMenu = 1,
    LevelSelection = 2,
    PlayerSelection = 3,
    GamePlay = 4,
    EndLess = 5,
    GamePlay_Multiplayer = 6,
};

const char* sceneName(Scenes s);

// Session initialisation: a fresh SaveData becomes SaveData::Instance, the save file is loaded
// into it, and the session is marked initialised. Run by the splash, or by the controller of a
// scene opened first (Initialized still false).
void InitializeSession();
// Runs InitializeSession() only while the session is not initialised yet.
void EnsureSessionInitialized();

// True once after the save file or the stored preferences were repaired or kept aside, for the
// menu's "Your progress file was damaged" notice; asking clears it.
bool TakeDamagedFileNotice();
inline constexpr const char* kDamagedFileNotice =
    "Your progress file was damaged: we kept what we could and saved a copy";

}  // namespace cs
