#include "services/TrackingQueue.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "engine/Files.h"
#include "engine/json/JsonBounds.h"
#include "engine/Log.h"
#include "services/AnalyticsDevice.h"

namespace cs {
namespace fs = std::filesystem;
using ordered_json = nlohmann::ordered_json;

namespace {
bool isRecord(const ordered_json& j) {
    return j.is_object() && j.contains("metrics") && j["metrics"].is_array();
}

// Two records can share a batch when everything but their events is the same.
bool sameSender(const ordered_json& a, const ordered_json& b) {
    for (const char* k : {"idfa", "bundle_id", "session_id", "os", "build"})
        if (a.value(k, ordered_json()) != b.value(k, ordered_json())) return false;
    return true;
}
}  // namespace

std::string TrackingQueue::path(const std::string& dataDir) {
    return (fs::path(dataDir) / "analytics" / "tracking-queue.jsonl").string();
}

std::string TrackingQueue::sentPath(const std::string& dataDir) {
    return (fs::path(dataDir) / "analytics" / "tracking-queue.sent").string();
}

std::string TrackingQueue::newId() {
    return AnalyticsDevice::randomUuid();
}

void TrackingQueue::load(const std::string& dataDir) {
    dataDir_ = dataDir;
    records_.clear();
    sent_ = 0;
    std::optional<std::string> text;
    std::error_code ec;
    const auto bytes = fs::file_size(path(dataDir), ec);
    bool cut = false;
    if (!ec && bytes > kMaxFileBytes) {
        // A thousand records never come near this; whatever grew the file, only its tail is read.
        Debug::LogWarning("Tracking queue " + path(dataDir) + " is " + std::to_string(bytes) +
                          " bytes; only its newest records are kept");
        std::ifstream in(path(dataDir), std::ios::binary);
        in.seekg(static_cast<std::streamoff>(bytes - kMaxFileBytes));
        std::string tail(kMaxFileBytes, '\0');
        in.read(tail.data(), static_cast<std::streamsize>(tail.size()));
        tail.resize(static_cast<size_t>(in.gcount()));
        const size_t nl = tail.find('\n');
        text = nl == std::string::npos ? std::string() : tail.substr(nl + 1);
        cut = true;
    } else {
        text = readTextFile(path(dataDir));
    }
    if (!text) return;
    long delivered = 0;
    if (auto s = cut ? std::nullopt : readTextFile(sentPath(dataDir))) {
        char* end = nullptr;
        delivered = std::strtol(s->c_str(), &end, 10);
        if (end == s->c_str() || delivered < 0) delivered = 0;
    }
    std::istringstream in(*text);
    std::string line;
    int skipped = 0;
    long index = 0;
    while (std::getline(in, line)) {
        if (index++ < delivered) continue;
        if (line.empty()) continue;
        TrackingRecord r;
        // "<id> <body>" or "- <body>"; a bare body is a line from before records had ids.
        const size_t space = line.find(' ');
        if (line[0] != '{' && space != std::string::npos) {
            const std::string id = line.substr(0, space);
            if (id != "-" && !AnalyticsDevice::isUuid(id)) {
                ++skipped;
                continue;
            }
            if (id != "-") r.id = id;
            r.body = line.substr(space + 1);
        } else {
            r.body = line;
        }
        if (!isRecord(parseJsonOrDiscarded<ordered_json>(r.body))) {
            ++skipped;
            continue;
        }
        records_.push_back(std::move(r));
    }
    while (records_.size() > kMaxRecords) records_.pop_front();
    if (skipped)
        Debug::LogWarning("Tracking queue " + path(dataDir) + ": " + std::to_string(skipped) +
                          " unreadable line(s) skipped");
    compact();  // start from a clean file: no delivered or broken lines ahead of the real ones
}

void TrackingQueue::append(const TrackingRecord& r) {
    if (dataDir_.empty()) return;
    const std::string file = path(dataDir_);
    std::error_code ec;
    fs::create_directories(fs::path(file).parent_path(), ec);
    const std::string line = (r.id.empty() ? std::string("-") : r.id) + " " + r.body + "\n";
    // Only a regular file: a FIFO or device in its place is refused, never waited on.
    std::FILE* f = openForAppend(file);
    bool ok = f && std::fwrite(line.data(), 1, line.size(), f) == line.size();
    if (f) ok = std::fclose(f) == 0 && ok;
    if (!ok) Debug::LogWarning("Tracking queue " + file + " cannot be written");
}

int TrackingQueue::push(std::string body) {
    int dropped = 0;
    while (records_.size() >= kMaxRecords) {
        records_.pop_front();
        ++dropped;
    }
    records_.push_back({std::string(), std::move(body)});
    append(records_.back());
    // Records pushed out at the front count as gone from the file just like delivered ones. The
    // counter on disk need not follow at once (a write and a sync per event when offline): a full
    // queue is read back as its newest kMaxRecords anyway, so the stale lines are cut again.
    if (dropped) {
        sent_ += dropped;
        if (sent_ >= static_cast<long>(kMaxRecords)) compact();
    }
    return dropped;
}

const TrackingRecord& TrackingQueue::sealFront() {
    if (!records_.front().id.empty()) return records_.front();  // sent before: the same record goes again
    ordered_json batch = ordered_json::parse(records_.front().body, nullptr, false);
    size_t joined = 0;
    if (isRecord(batch)) {
        for (size_t i = 1; i < records_.size() && records_[i].id.empty(); ++i) {
            ordered_json next = ordered_json::parse(records_[i].body, nullptr, false);
            if (!isRecord(next) || !sameSender(batch, next) ||
                batch["metrics"].size() + next["metrics"].size() > kMaxBatchEvents)
                break;
            for (auto& m : next["metrics"]) batch["metrics"].push_back(std::move(m));
            ++joined;
        }
    }
    if (joined) {
        // Erasing behind the front may move it: the front is looked up again afterwards.
        records_.erase(records_.begin() + 1, records_.begin() + 1 + static_cast<long>(joined));
        records_.front().body = batch.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
    }
    records_.front().id = newId();
    compact();  // the id must be on disk before the record leaves
    return records_.front();
}

void TrackingQueue::popFront() {
    if (records_.empty()) return;
    records_.pop_front();
    skipHead(1);
}

void TrackingQueue::clear() {
    records_.clear();
    compact();
}

void TrackingQueue::skipHead(long n) {
    sent_ += n;
    // Rewriting costs the whole queue, so it waits until there is something to win.
    if (records_.empty() || sent_ >= static_cast<long>(kMaxRecords)) return compact();
    if (dataDir_.empty()) return;
    std::string error;
    if (!writeFileAtomic(sentPath(dataDir_), std::to_string(sent_) + "\n", &error))
        Debug::LogWarning("Tracking queue counter " + sentPath(dataDir_) + " cannot be written: " + error);
}

void TrackingQueue::compact() {
    sent_ = 0;
    if (dataDir_.empty()) return;
    std::string contents;
    for (const auto& r : records_) contents += (r.id.empty() ? std::string("-") : r.id) + " " + r.body + "\n";
    const std::string file = path(dataDir_);
    std::error_code ec;
    fs::create_directories(fs::path(file).parent_path(), ec);
    std::string error;
    if (contents.empty()) {
        fs::remove(file, ec);
    } else if (!writeFileAtomic(file, contents, &error)) {
        Debug::LogWarning("Tracking queue " + file + " cannot be written: " + error);
        return;  // the old file and its counter still describe the queue
    }
    fs::remove(sentPath(dataDir_), ec);
}

}  // namespace cs
