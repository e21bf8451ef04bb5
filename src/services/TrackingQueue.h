// Tracking records that could not be delivered, kept on disk until a later POST succeeds:
// analytics/tracking-queue.jsonl holds one request body per line, oldest first, and
// tracking-queue.sent how many leading lines have been delivered since the file was last compacted.
// A new record is one appended line, a delivery one small counter write, so neither costs more as
// the queue grows; the file is compacted when it empties or after a queue's worth of deliveries.
// Bounded: past kMaxRecords the oldest go first. All file work runs on the analytics writer thread, in order.
#pragma once
#include <cstdint>
#include <deque>
#include <string>

namespace cs {

class TrackingQueue {
  public:
    static constexpr size_t kMaxRecords = 1000;
    static constexpr std::uintmax_t kMaxFileBytes = 4u * 1024u * 1024u;

    // Reads the queue of dataDir; lines that are not a tracking record are skipped with a warning.
    void load(const std::string& dataDir);
    // Returns how many old records had to make room.
    int push(std::string body);
    bool empty() const { return records_.empty(); }
    size_t size() const { return records_.size(); }
    const std::string& front() const { return records_.front(); }
    // The front record was delivered.
    void popFront();

    static std::string path(const std::string& dataDir);
    static std::string sentPath(const std::string& dataDir);

  private:
    void skipHead(long n);
    void compact();
    std::string dataDir_;
    std::deque<std::string> records_;
    long sent_ = 0;  // delivered lines still at the head of the file
};

}  // namespace cs
