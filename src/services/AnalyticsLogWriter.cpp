/*
 * Queues log lines and file tasks from any thread and carries them out in order on one background
 * thread. The public calls only push a Job under mutex_; run() swaps the whole queue out and gives
 * it to writeBatch, which does the disk work without holding the lock. An empty queue together
 * with busy_ being false means that everything is written, and flush() waits for exactly that.
 */
#include "services/AnalyticsLogWriter.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/Files.h"
#include "engine/Log.h"

namespace cs {
namespace fs = std::filesystem;

AnalyticsLogWriter& AnalyticsLogWriter::instance() {
    static AnalyticsLogWriter w;
    return w;
}

// Queued work is not lost at exit: run() looks at stop_ only once the queue is empty, so join()
// returns after the last batch is written.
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

// The handle is an index into logs_, so entries must not be removed or reordered while jobs carry
// it.
int AnalyticsLogWriter::logId(const std::string& dataDir, const std::string& service) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (size_t i = 0; i < logs_.size(); ++i)
        if (logs_[i].dataDir == dataDir && logs_[i].service == service) return static_cast<int>(i);
    logs_.push_back({dataDir, service});
    return static_cast<int>(logs_.size() - 1);
}

void AnalyticsLogWriter::append(int logId, std::string line) {
    push(Job{logId, std::move(line), nullptr, nullptr, 0, {}});
}

void AnalyticsLogWriter::append(int logId, long long ts, std::shared_ptr<const std::string> head,
                                nlohmann::ordered_json&& fields) {
    // Only the move into a shared object happens on the caller's thread; turning it into text is
    // left to writeBatch.
    push(
        Job{logId, {}, std::make_shared<nlohmann::ordered_json>(std::move(fields)), std::move(head), ts, {}});
}

void AnalyticsLogWriter::post(std::function<void()> job) {
    push(Job{-1, {}, nullptr, nullptr, 0, std::move(job)});
}

void AnalyticsLogWriter::push(Job job) {
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.push_back(std::move(job));
    // The thread starts with the first job. It needs mutex_ to begin, so it waits until this push
    // has released it.
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    // No wake-up call: that would be a system call on the frame for every event. The writer looks
    // for work every few milliseconds on its own.
}

// Must not be called from a posted task: busy_ stays true until that task's batch ends, so the
// writer would wait for itself. With no thread started nothing was ever queued, and it returns at
// once.
void AnalyticsLogWriter::flush() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!thread_.joinable()) return;
    wakeNow_ = true;
    wake_.notify_one();
    idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

void AnalyticsLogWriter::setMaxFileBytes(std::uintmax_t bytes) {
    // Lines queued before the call are written under the old limit. flush() takes mutex_ itself,
    // so the lock below may only follow it.
    flush();
    std::lock_guard<std::mutex> lock(mutex_);
    maxBytes_ = bytes;
}

void AnalyticsLogWriter::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    std::vector<Job> batch;
    for (;;) {
        if (jobs_.empty()) {
            if (stop_) return;
            idle_.notify_all();
            // Lines written a few milliseconds late cost nothing; flush() and the exit wake it at once.
            wake_.wait_for(lock, std::chrono::milliseconds(kNapMs), [this] { return stop_ || wakeNow_; });
            wakeNow_ = false;
            continue;
        }
        batch.swap(jobs_);
        // The swapped-out jobs are no longer in jobs_, so busy_ keeps flush() waiting until they
        // are on disk. It is set before the lock is released, leaving no gap in which the writer
        // looks idle.
        busy_ = true;
        lock.unlock();
        writeBatch(batch);
        batch.clear();
        lock.lock();
        busy_ = false;
    }
}

// Runs on the writer thread with mutex_ free. Files stay open across the batch, so many lines for
// one log cost one open and one close.
void AnalyticsLogWriter::writeBatch(std::vector<Job>& batch) {
    struct Open {
        std::FILE* f = nullptr;
        std::uintmax_t size = 0;
    };
    std::map<int, Open> open;
    auto closeAll = [&] {
        for (auto& [id, o] : open)
            if (o.f) std::fclose(o.f);
        open.clear();
    };
    std::uintmax_t maxBytes;
    std::vector<LogFile> logs;
    {
        // Copies are used because logId() may grow logs_ during the writing. Each handle in the
        // batch was given out before this point, so it is a valid index into the copy.
        std::lock_guard<std::mutex> lock(mutex_);
        maxBytes = maxBytes_;
        logs = logs_;
    }
    for (Job& job : batch) {
        if (job.log < 0) {
            closeAll();  // a task may read or replace files: everything before it is on disk
            if (job.task) job.task();
            continue;
        }
        if (job.object) {
            // The replace handler matters: by default dump() throws on invalid UTF-8, and an
            // exception leaving this thread would end the process.
            const std::string fields =
                job.object->dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
            job.line = "{\"ts\":";
            job.line += std::to_string(job.ts);
            if (job.head && !job.head->empty()) {
                job.line += ',';
                job.line += *job.head;
            }
            // The fields' own braces go; their members follow the fixed ones.
            if (fields.size() > 2) {
                // Copying from index 1 skips the opening brace and keeps the closing one. With ts
                // 5, head "a":1 and fields {"b":2} the line is {"ts":5,"a":1,"b":2}; empty fields
                // dump as {} and only need the brace.
                job.line += ',';
                job.line.append(fields, 1, std::string::npos);
            } else {
                job.line += '}';
            }
            job.object.reset();
        }
        const LogFile& lf = logs[static_cast<size_t>(job.log)];
        const std::string current = logPath(lf.dataDir, lf.service);
        Open& o = open[job.log];
        std::error_code ec;
        if (!o.f) {
            fs::create_directories(fs::path(lf.dataDir) / "analytics", ec);
            auto sz = fs::file_size(current, ec);
            o.size = ec ? 0 : sz;
        }
        // The extra 1 is the newline: with a limit of 100, a file of 90 bytes rotates before a
        // 10-byte line, as 101 is over. An empty file never rotates, so a line longer than the
        // limit is still written.
        if (o.size > 0 && o.size + job.line.size() + 1 > maxBytes) {
            if (o.f) std::fclose(o.f);
            o.f = nullptr;
            // Oldest generation goes; the others move up by one.
            fs::remove(logPath(lf.dataDir, lf.service, kMaxFiles - 1), ec);
            // Counts down so that each target name is already free: after .2 is removed, .1
            // becomes .2 and then the current file becomes .1.
            for (int g = kMaxFiles - 2; g >= 0; --g)
                fs::rename(logPath(lf.dataDir, lf.service, g), logPath(lf.dataDir, lf.service, g + 1), ec);
            o.size = 0;
        }
        if (!o.f) o.f = openForAppend(current);
        bool ok = o.f && std::fwrite(job.line.data(), 1, job.line.size(), o.f) == job.line.size() &&
                  std::fputc('\n', o.f) != EOF;
        if (ok) {
            o.size += job.line.size() + 1;
            // A successful write arms the warning again, so a later failure is reported once more.
            warned_ = false;
        } else if (!warned_) {
            warned_ = true;  // once: a full disk would otherwise flood the log
            Debug::LogWarning("Analytics log " + current + " cannot be written; events are not kept locally");
        }
    }
    closeAll();
}

}  // namespace cs
