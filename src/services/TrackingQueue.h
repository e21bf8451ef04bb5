// Tracking records not yet delivered, kept on disk so that neither a lost answer, an offline session
// nor a restart loses one: analytics/tracking-queue.jsonl holds one record per line, oldest first, as
// "<id> <body>", and tracking-queue.sent how many leading lines have been delivered since the file was
// last rewritten. A record gets its id ("-" until then) the first time it is sent, and keeps it for
// every later attempt, so the receiver can drop a repeat by id; records that were never sent may
// still be merged into one batch. Bounded: past kMaxRecords the oldest go first. Not thread-safe:
// one thread (the analytics writer) owns a queue and does its file work directly.
#pragma once
#include <cstdint>
#include <deque>
#include <string>

namespace cs {

struct TrackingRecord {
    std::string id;  // empty: never sent
    std::string body;
};

class TrackingQueue {
  public:
    static constexpr size_t kMaxRecords = 1000;
    static constexpr std::uintmax_t kMaxFileBytes = 4u * 1024u * 1024u;
    // Events in one batch: a few kilobytes of body.
    static constexpr size_t kMaxBatchEvents = 50;

    // Reads the queue of dataDir; lines that are not a tracking record are skipped with a warning.
    void load(const std::string& dataDir);
    // Appends a record that was never sent. Returns how many old records had to make room.
    int push(std::string body);
    bool empty() const { return records_.empty(); }
    size_t size() const { return records_.size(); }
    const TrackingRecord& front() const { return records_.front(); }
    // Makes the front record ready to send: never-sent records behind it that describe the same
    // player and session join it (up to kMaxBatchEvents events), and it gets its id, on disk too.
    const TrackingRecord& sealFront();
    // The front record was delivered (or refused for good).
    void popFront();
    // Everything goes, unsent, the files too.
    void clear();

    static std::string path(const std::string& dataDir);
    static std::string sentPath(const std::string& dataDir);
    // A random version-4 UUID.
    static std::string newId();

  private:
    void skipHead(long n);
    void compact();
    void append(const TrackingRecord& r);
    std::string dataDir_;
    std::deque<TrackingRecord> records_;
    long sent_ = 0;  // delivered lines still at the head of the file
};

}  // namespace cs
