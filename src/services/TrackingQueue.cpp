#include "services/TrackingQueue.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/Files.h"
#include "engine/Log.h"
#include "services/AnalyticsLogWriter.h"

namespace cs {

std::string TrackingQueue::path(const std::string& dataDir) {
    return (std::filesystem::path(dataDir) / "analytics" / "tracking-queue.jsonl").string();
}

void TrackingQueue::load(const std::string& dataDir) {
    dataDir_ = dataDir;
    records_.clear();
    auto text = readTextFile(path(dataDir));
    if (!text) return;
    std::istringstream in(*text);
    std::string line;
    int skipped = 0;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        auto j = nlohmann::json::parse(line, nullptr, false);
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
}

int TrackingQueue::push(std::string body) {
    int dropped = 0;
    while (records_.size() >= kMaxRecords) {
        records_.pop_front();
        ++dropped;
    }
    records_.push_back(std::move(body));
    return dropped;
}

void TrackingQueue::popFront() {
    if (!records_.empty()) records_.pop_front();
}

void TrackingQueue::persist() const {
    if (dataDir_.empty()) return;
    std::string contents;
    for (const auto& r : records_) contents += r + "\n";
    AnalyticsLogWriter::instance().post([file = path(dataDir_), contents = std::move(contents)] {
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
        std::string error;
        if (contents.empty()) {
            std::filesystem::remove(file, ec);
        } else if (!writeFileAtomic(file, contents, &error)) {
            Debug::LogWarning("Tracking queue " + file + " cannot be written: " + error);
        }
    });
}

}  // namespace cs
