// The engine log: every line goes to stderr, to an optional file (--log) and to listeners
// (the on-screen console, tests). Game code writes plain lines through Debug::Log and friends.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace cs {

enum class LogType { Log, Warning, Error };

struct LogEntry {
    LogType type;
    std::string message;
};

class Debug {
public:
    static void Log(const std::string& message);
    static void LogWarning(const std::string& message);
    static void LogError(const std::string& message);
    static void Write(LogType type, const std::string& message);

    // A second sink besides stderr; an empty path closes it.
    static bool openLogFile(const std::string& path);
    static void setEchoToStderr(bool echo);

    using Listener = std::function<void(const LogEntry&)>;
    static int addListener(Listener listener);
    static void removeListener(int id);
};

// Collects log lines for the lifetime of the object; tests assert on what was logged.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogEntry>& entries() const { return entries_; }
    int count(LogType type) const;
    int countContaining(const std::string& text) const;
    bool contains(const std::string& text) const { return countContaining(text) > 0; }
    void clear() { entries_.clear(); }

private:
    std::vector<LogEntry> entries_;
    int id_;
};

}  // namespace cs
