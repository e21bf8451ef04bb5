// Tracking records that could not be delivered, kept on disk (analytics/tracking-queue.jsonl, one
// request body per line) until a later POST succeeds. Bounded: past kMaxRecords the oldest go first.
// Every change is written by the analytics writer thread, replacing the file atomically.
#pragma once
#include <deque>
#include <string>

namespace cs {

class TrackingQueue {
  public:
    static constexpr size_t kMaxRecords = 1000;

    // Reads the file of dataDir; lines that are not a tracking record are skipped with a warning.
    void load(const std::string& dataDir);
    // Returns how many old records had to make room.
    int push(std::string body);
    bool empty() const { return records_.empty(); }
    size_t size() const { return records_.size(); }
    const std::string& front() const { return records_.front(); }
    void popFront();
    // Queues the write of the current contents.
    void persist() const;

    static std::string path(const std::string& dataDir);

  private:
    std::string dataDir_;
    std::deque<std::string> records_;
};

}  // namespace cs
