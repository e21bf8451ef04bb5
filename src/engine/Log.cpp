/*
 * Sends each log line to stderr, the open log file and the registered listeners, all from
 * Debug::Write. One static state holds the sinks, and a mutex serialises writers, so lines from
 * different threads do not mix. LogCapture is a listener that stores entries from its construction
 * to its destruction.
 */
#include "engine/Log.h"

#include <atomic>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>

namespace cs {
namespace {
struct LogState {
    // Recursive because Write calls listeners while holding it, and a listener may log or remove
    // itself on the same thread.
    std::recursive_mutex mutex;  // service threads log too
    std::ofstream file;
    std::atomic<bool> echo{true};  // switched by tests while service threads log
    std::map<int, Debug::Listener> listeners;
    int nextId = 1;
};
LogState& state() {
    static LogState s;
    return s;
}
const char* prefix(LogType t) {
    switch (t) {
        case LogType::Warning: return "[warning] ";
        case LogType::Error: return "[error] ";
        default: return "";
    }
}
}  // namespace

void Debug::Log(const std::string& m) { Write(LogType::Log, m); }
void Debug::LogWarning(const std::string& m) { Write(LogType::Warning, m); }
void Debug::LogError(const std::string& m) { Write(LogType::Error, m); }

void Debug::Write(LogType type, const std::string& message) {
    auto& s = state();
    std::lock_guard<std::recursive_mutex> guard(s.mutex);
    if (s.echo) std::cerr << prefix(type) << message << '\n';
    if (s.file.is_open()) s.file << prefix(type) << message << '\n' << std::flush;
    // Copy: a listener may remove itself while being called.
    auto listeners = s.listeners;
    // Still under the lock, so a removeListener call from another thread returns only after this
    // delivery is over. A listener removed by an earlier one still gets this entry.
    for (auto& [id, fn] : listeners) fn(LogEntry{type, message});
}

bool Debug::openLogFile(const std::string& path) {
    auto& s = state();
    std::lock_guard<std::recursive_mutex> guard(s.mutex);
    // The old file is closed first, so a failed open leaves no file sink.
    if (s.file.is_open()) s.file.close();
    if (path.empty()) return true;
    s.file.open(path, std::ios::out | std::ios::app);
    return s.file.is_open();
}

void Debug::setEchoToStderr(bool echo) { state().echo = echo; }

int Debug::addListener(Listener listener) {
    auto& s = state();
    std::lock_guard<std::recursive_mutex> guard(s.mutex);
    int id = s.nextId++;
    s.listeners[id] = std::move(listener);
    return id;
}

void Debug::removeListener(int id) {
    std::lock_guard<std::recursive_mutex> guard(state().mutex);
    state().listeners.erase(id);
}

LogCapture::LogCapture() {
    id_ = Debug::addListener([this](const LogEntry& e) { entries_.push_back(e); });
}
LogCapture::~LogCapture() { Debug::removeListener(id_); }

int LogCapture::count(LogType type) const {
    int n = 0;
    for (auto& e : entries_) n += e.type == type;
    return n;
}

int LogCapture::countContaining(const std::string& text) const {
    int n = 0;
    // Counts entries, not occurrences: a line holding the text twice adds one.
    for (auto& e : entries_) n += e.message.find(text) != std::string::npos;
    return n;
}

}  // namespace cs
