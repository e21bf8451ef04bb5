// The local analytics logs: one JSON object per line in analytics/<service>.jsonl of the data folder.
// Lines are built and written on one background thread, so an event costs the frame a queue push;
// a file that would grow past its size limit is rotated (<service>.1.jsonl, .2.jsonl), keeping at
// most three files per service.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace cs {

class AnalyticsLogWriter {
  public:
    static constexpr std::uintmax_t kMaxFileBytes = 5u * 1024u * 1024u;
    static constexpr int kMaxFiles = 3;

    static AnalyticsLogWriter& instance();

    // Queues one line for analytics/<service>.jsonl under dataDir. `makeLine` runs on the writer
    // thread and returns the line without its newline; it must only touch what it captured.
    void append(const std::string& dataDir, const std::string& service,
                std::function<std::string()> makeLine);
    // Queues any file work that must run in order with the appends (the tracking queue's rewrites).
    void post(std::function<void()> job);
    // Blocks until everything queued so far is on disk.
    void flush();

    // Test support: a smaller rotation limit.
    void setMaxFileBytes(std::uintmax_t bytes);
    static std::string logPath(const std::string& dataDir, const std::string& service, int generation = 0);

    ~AnalyticsLogWriter();

  private:
    AnalyticsLogWriter() = default;
    void run();
    void writeLine(const std::string& dataDir, const std::string& service, const std::string& line);

    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<std::function<void()>> jobs_;
    bool busy_ = false;
    bool stop_ = false;
    bool warned_ = false;
    std::uintmax_t maxBytes_ = kMaxFileBytes;
    std::thread thread_;
};

}  // namespace cs
