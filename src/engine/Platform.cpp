/*
 * Answers questions about the device from one function-local state object that the static methods
 * share. The data folder is settled on first use and also holds the fallback device id. Links are
 * recorded whether or not they are launched, and go to a child process only when launching is
 * switched on. Offline and quit are plain flags: nothing here probes the network or stops the
 * process.
 */
#include "engine/Platform.h"
#include "engine/Urls.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "engine/Files.h"
#include "engine/KeepScreenAwake.h"
#include "engine/Log.h"

extern char** environ;

namespace cs {
namespace fs = std::filesystem;
namespace {
struct PlatformState {
    std::string dataPath;
    bool offline = false;
    bool launch = false;
    bool quit = false;
    std::vector<std::string> urls;
};
PlatformState& st() {
    static PlatformState s;
    return s;
}
}  // namespace

int Platform::targetFrameRate = -1;
bool Platform::neverSleep = false;

std::string Platform::defaultDataPath() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return (fs::path(xdg) / "curbside").string();
    const char* home = std::getenv("HOME");
    return (fs::path(home ? home : ".") / ".local/share/curbside").string();
}

// The default is filled in here if no path was set. The folder is created again on each call, so
// one deleted meanwhile comes back; a failure lands in ec, is not reported, and the path is
// returned anyway.
std::string Platform::dataPath() {
    auto& s = st();
    if (s.dataPath.empty()) s.dataPath = defaultDataPath();
    std::error_code ec;
    fs::create_directories(s.dataPath, ec);
    return s.dataPath;
}

void Platform::setDataPath(const std::string& path) { st().dataPath = path; }

bool Platform::isNetworkReachable() { return !st().offline; }
void Platform::setOffline(bool offline) { st().offline = offline; }

// Reads name and number pairs and skips the rest of each line: "MemTotal: 16384000 kB" gives
// 16384000 / 1024 = 16000. Without that entry the answer is 2048.
int Platform::deviceMemoryMB() {
    std::ifstream in("/proc/meminfo");
    std::string key;
    long kb = 0;
    while (in >> key >> kb) {
        if (key == "MemTotal:") return static_cast<int>(kb / 1024);
        in.ignore(256, '\n');
    }
    return 2048;
}

// Sources are tried in order: the value cached by this process, a machine id of at least 16
// characters, the id stored in the data folder, then a new random one, which is stored for the
// next run.
std::string Platform::deviceUniqueIdentifier() {
    static std::string cached;
    if (!cached.empty()) return cached;
    std::ifstream mid("/etc/machine-id");
    std::string id;
    if (mid >> id && id.size() >= 16) return cached = id;
    const std::string stored = (fs::path(dataPath()) / "device-id").string();
    // Through the regular-file read and the atomic write: a FIFO left under the name is never waited on.
    if (auto text = readTextFile(stored, nullptr, 4096)) {
        std::istringstream is(*text);
        if (is >> id && !id.empty()) return cached = id;
    }
    std::random_device rd;
    std::ostringstream os;
    for (int i = 0; i < 4; ++i) os << std::hex << rd();
    id = os.str();
    writeFileAtomic(stored, id);
    return cached = id;
}

bool Platform::openURL(const std::string& url) {
    auto& s = st();
    s.urls.push_back(url);
    Debug::Log("Opening URL: " + loggableUrl(url));
    if (!s.launch) return true;
    // argv, not a shell: a link can never become a command.
    std::string prog = "xdg-open";
    char* argv[] = {prog.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
        Debug::LogWarning("Could not start xdg-open for " + loggableUrl(url));
        return false;
    }
    // The opener may run for a while (it hands over to a browser); wait for it off the main thread
    // so it never lingers as a zombie.
    std::thread([pid] {
        // A signal can interrupt the wait, so EINTR repeats it; another error ends the thread.
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

const std::vector<std::string>& Platform::openedURLs() { return st().urls; }
void Platform::setLaunchURLs(bool launch) { st().launch = launch; }

bool KeepScreenAwake::wanted() { return Platform::neverSleep && holders() > 0; }

void Platform::quit() { st().quit = true; }
bool Platform::quitRequested() { return st().quit; }
void Platform::clearQuit() { st().quit = false; }

// The data path and the launch switch keep their values.
void Platform::resetForTests() {
    auto& s = st();
    s.urls.clear();
    s.offline = false;
    s.quit = false;
    targetFrameRate = -1;
    neverSleep = false;
}

}  // namespace cs
