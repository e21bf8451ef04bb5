// The local analytics logs: one JSON object per line in analytics/<service>.jsonl of the data folder.
// Lines are written on one background thread, in batches, so an event costs the frame a string and a
// queue push; a file that would grow past its size limit is rotated (<service>.1.jsonl, .2.jsonl),
// keeping at most three files per service.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <thread>
#include <vector>

namespace cs {

class AnalyticsLogWriter {
  public:
    static constexpr std::uintmax_t kMaxFileBytes = 5u * 1024u * 1024u;
    static constexpr int kMaxFiles = 3;
    static constexpr int kNapMs = 20;

    static AnalyticsLogWriter& instance();

    // A handle for analytics/<service>.jsonl under dataDir; the same pair gives the same handle.
    int logId(const std::string& dataDir, const std::string& service);
    // Queues one line (without its newline) for that log.
    void append(int logId, std::string line);
    // Queues one JSON object for that log: {"ts": ts, <head>, <members of fields>}, where head is
    // JSON object members already written (shared by every line of a log). The object is written on
    // the writer thread, as valid UTF-8 (anything else in its strings is replaced).
    void append(int logId, long long ts, std::shared_ptr<const std::string> head,
                nlohmann::ordered_json&& fields);
    // Queues any file work that must run in order with the appends (the tracking queue's rewrites).
    void post(std::function<void()> job);
    // Blocks until everything queued so far is on disk.
    void flush();

    // Test support: a smaller rotation limit.
    void setMaxFileBytes(std::uintmax_t bytes);
    static std::string logPath(const std::string& dataDir, const std::string& service, int generation = 0);

    ~AnalyticsLogWriter();

  private:
    struct Job {
        int log = -1;  // >= 0: a line for that log; otherwise `task` runs
        std::string line;
        std::shared_ptr<nlohmann::ordered_json> object;  // written as the line when set
        std::shared_ptr<const std::string> head;
        long long ts = 0;
        std::function<void()> task;
    };
    struct LogFile {
        std::string dataDir, service;
    };
    AnalyticsLogWriter() = default;
    void push(Job job);
    void run();
    void writeBatch(std::vector<Job>& batch);

    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::vector<Job> jobs_;
    std::vector<LogFile> logs_;  // index = log id; only ever grows
    bool wakeNow_ = false;
    bool busy_ = false;
    bool stop_ = false;
    bool warned_ = false;
    std::uintmax_t maxBytes_ = kMaxFileBytes;
    std::thread thread_;
};

}  // namespace cs
