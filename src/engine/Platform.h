// What the game asks of the device: where its files live, whether the network is there,
// memory and identity, opening links, and the process-level running settings.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace cs {

class Platform {
public:
    // Folder for the save file and preferences; created on first use.
    static std::string dataPath();
    static void setDataPath(const std::string& path);
    // $XDG_DATA_HOME/curbside, else ~/.local/share/curbside.
    static std::string defaultDataPath();

    static bool isNetworkReachable();
    static void setOffline(bool offline);

    static int deviceMemoryMB();
    // Stable across runs: derived from /etc/machine-id when present, else stored in the data folder.
    static std::string deviceUniqueIdentifier();

    // Records every URL; when launching is enabled, hands it to xdg-open without a shell and reaps
    // the opener when it exits. False when there is nothing to open it with.
    static bool openURL(const std::string& url);
    static const std::vector<std::string>& openedURLs();
    static void setLaunchURLs(bool launch);

    static void quit();
    static bool quitRequested();
    static void clearQuit();

    // Running settings. A windowed loop caps itself at targetFrameRate (FramePacer); neverSleep keeps
    // the screen saver off while a board runs (KeepScreenAwake).
    static int targetFrameRate;
    static bool neverSleep;

    // Test support: forget recorded URLs and restore defaults.
    static void resetForTests();
};

}  // namespace cs
