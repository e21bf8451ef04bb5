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
#include "services/AnalyticsLogWriter.h"

namespace cs {
namespace fs = std::filesystem;

std::string TrackingQueue::path(const std::string& dataDir) {
    return (fs::path(dataDir) / "analytics" / "tracking-queue.jsonl").string();
}

std::string TrackingQueue::sentPath(const std::string& dataDir) {
    return (fs::path(dataDir) / "analytics" / "tracking-queue.sent").string();
}

void TrackingQueue::load(const std::string& dataDir) {
    dataDir_ = dataDir;
    records_.clear();
    sent_ = 0;
    // Whatever is still being written for this folder lands before it is read.
    AnalyticsLogWriter::instance().flush();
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
        auto j = parseJsonOrDiscarded<nlohmann::json>(line);
        if (!j.is_object() || !j.contains("metrics") || !j["metrics"].is_array()) {
            ++skipped;
            continue;
        }
        records_.push_back(line);
    }
    while (records_.size() > kMaxRecords) records_.pop_front();
    if (skipped)
        Debug::LogWarning("Tracking queue " + path(dataDir) + ": " + std::to_string(skipped) +
                          " unreadable line(s) skipped");
    compact();  // start from a clean file: no delivered or broken lines ahead of the real ones
}

int TrackingQueue::push(std::string body) {
    int dropped = 0;
    while (records_.size() >= kMaxRecords) {
        records_.pop_front();
        ++dropped;
    }
    records_.push_back(body);
    if (!dataDir_.empty()) {
        AnalyticsLogWriter::instance().post([file = path(dataDir_), line = std::move(body)] {
            std::error_code ec;
            fs::create_directories(fs::path(file).parent_path(), ec);
            std::FILE* f = openForAppend(file);
            bool ok =
                f && std::fwrite(line.data(), 1, line.size(), f) == line.size() && std::fputc('\n', f) != EOF;
            if (f) ok = std::fclose(f) == 0 && ok;
            if (!ok) Debug::LogWarning("Tracking queue " + file + " cannot be written");
        });
    }
    // Records pushed out at the front count as gone from the file just like delivered ones.
    if (dropped) skipHead(dropped);
    return dropped;
}

void TrackingQueue::popFront() {
    if (records_.empty()) return;
    records_.pop_front();
    skipHead(1);
}

void TrackingQueue::skipHead(long n) {
    sent_ += n;
    // Compacting costs a rewrite of the whole queue, so it waits until there is something to win.
    if (records_.empty() || sent_ >= static_cast<long>(kMaxRecords)) return compact();
    if (dataDir_.empty()) return;
    AnalyticsLogWriter::instance().post([file = sentPath(dataDir_), count = std::to_string(sent_)] {
        std::string error;
        if (!writeFileAtomic(file, count + "\n", &error))
            Debug::LogWarning("Tracking queue counter " + file + " cannot be written: " + error);
    });
}

void TrackingQueue::compact() {
    sent_ = 0;
    if (dataDir_.empty()) return;
    std::string contents;
    for (const auto& r : records_) contents += r + "\n";
    AnalyticsLogWriter::instance().post(
        [file = path(dataDir_), counter = sentPath(dataDir_), contents = std::move(contents)] {
            std::error_code ec;
            fs::create_directories(fs::path(file).parent_path(), ec);
            std::string error;
            if (contents.empty()) {
                fs::remove(file, ec);
            } else if (!writeFileAtomic(file, contents, &error)) {
                Debug::LogWarning("Tracking queue " + file + " cannot be written: " + error);
                return;  // the old file and its counter still describe the queue
            }
            fs::remove(counter, ec);
        });
}

}  // namespace cs
