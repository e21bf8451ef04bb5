#include "services/AnalyticsLogWriter.h"

#include <cstdio>
#include <filesystem>

#include "engine/Log.h"

namespace cs {
namespace fs = std::filesystem;

AnalyticsLogWriter& AnalyticsLogWriter::instance() {
    static AnalyticsLogWriter w;
    return w;
}

AnalyticsLogWriter::~AnalyticsLogWriter() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

std::string AnalyticsLogWriter::logPath(const std::string& dataDir, const std::string& service,
                                        int generation) {
    std::string name =
        generation == 0 ? service + ".jsonl" : service + "." + std::to_string(generation) + ".jsonl";
    return (fs::path(dataDir) / "analytics" / name).string();
}

void AnalyticsLogWriter::append(const std::string& dataDir, const std::string& service,
                                std::function<std::string()> makeLine) {
    post([this, dataDir, service, makeLine = std::move(makeLine)] {
        writeLine(dataDir, service, makeLine());
    });
}

void AnalyticsLogWriter::post(std::function<void()> job) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(std::move(job));
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    }
    wake_.notify_one();
}

void AnalyticsLogWriter::flush() {
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

void AnalyticsLogWriter::setMaxFileBytes(std::uintmax_t bytes) {
    flush();
    std::lock_guard<std::mutex> lock(mutex_);
    maxBytes_ = bytes;
}

void AnalyticsLogWriter::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
        if (jobs_.empty()) return;  // stopping with nothing left to write
        auto job = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        lock.unlock();
        job();
        lock.lock();
        busy_ = false;
        if (jobs_.empty()) idle_.notify_all();
    }
}

void AnalyticsLogWriter::writeLine(const std::string& dataDir, const std::string& service,
                                   const std::string& line) {
    std::error_code ec;
    fs::create_directories(fs::path(dataDir) / "analytics", ec);
    const std::string current = logPath(dataDir, service);
    auto size = fs::file_size(current, ec);
    if (!ec && size > 0 && size + line.size() + 1 > maxBytes_) {
        // Oldest generation goes; the others move up by one.
        fs::remove(logPath(dataDir, service, kMaxFiles - 1), ec);
        for (int g = kMaxFiles - 2; g >= 0; --g)
            fs::rename(logPath(dataDir, service, g), logPath(dataDir, service, g + 1), ec);
    }
    std::FILE* f = std::fopen(current.c_str(), "ab");
    bool ok = f != nullptr;
    if (f) {
        ok = std::fwrite(line.data(), 1, line.size(), f) == line.size() && std::fputc('\n', f) != EOF;
        ok = std::fclose(f) == 0 && ok;
    }
    if (!ok && !warned_) {
        warned_ = true;  // once: a full disk would otherwise flood the log
        Debug::LogWarning("Analytics log " + current + " cannot be written; events are not kept locally");
    } else if (ok) {
        warned_ = false;
    }
}

}  // namespace cs
