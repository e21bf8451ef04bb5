// The services' HTTP client: libcurl transfers on one worker thread (the multi interface, so a hung
// server holds up nobody else), answers handed back on the main thread when the frame loop polls.
// Nothing here ever blocks a frame; the worker starts with the first request, so a game with no
// service addresses set opens no connection and starts no thread.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/Engine.h"

namespace cs {

struct HttpRequest {
    std::string url;
    std::string method = "GET";  // "GET" or "POST"
    std::string body;
    std::vector<std::string> headers;  // "Name: value"
    long timeoutMs = 3000;             // whole transfer
    size_t maxBodyBytes = 1 << 20;     // a larger answer is cut off as an error
    // The callback runs on the worker thread, as soon as the transfer ends, instead of in poll():
    // for callers that only set an atomic flag.
    bool completeOnWorker = false;

    static HttpRequest get(std::string url, long timeoutMs = 3000) {
        HttpRequest r;
        r.url = std::move(url);
        r.timeoutMs = timeoutMs;
        return r;
    }
};

struct HttpResponse {
    // Empty when the transfer completed; otherwise why it did not (time-out, refused, too large...).
    std::string error;
    bool timedOut = false;
    long status = 0;  // HTTP status; 200 for a file:// read that worked
    std::string body;
    std::map<std::string, std::string> headers;  // names in lower case

    bool transferred() const { return error.empty(); }
    bool ok() const { return error.empty() && status >= 200 && status < 300; }
    std::string header(const std::string& lowerName) const {
        auto it = headers.find(lowerName);
        return it == headers.end() ? std::string() : it->second;
    }
};

class HttpClient : public EngineSystem {
  public:
    using Callback = std::function<void(const HttpResponse&)>;

    // deliverFromFrameLoop: poll() runs at the start of every engine frame.
    explicit HttpClient(bool deliverFromFrameLoop = false);
    ~HttpClient() override;
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // The process's client, delivering from the frame loop.
    static HttpClient& shared();

    // Queues the transfer and returns at once. The callback runs on the thread that calls poll().
    void send(HttpRequest request, Callback done);
    // Runs the callbacks of finished transfers; never waits.
    int poll();
    // Transfers queued, running or finished but not yet delivered.
    int pending() const { return pending_.load(); }
    // Requests sent since the client was made (tests check that nothing went out).
    int requestsSent() const { return sent_.load(); }

    void afterInput() override { poll(); }

  private:
    struct Job {
        HttpRequest request;
        Callback done;
        HttpResponse response;
    };
    void startWorker();
    void workerLoop();

    bool registered_ = false;
    std::mutex mutex_;
    std::deque<std::unique_ptr<Job>> queued_;
    std::deque<std::unique_ptr<Job>> finished_;
    std::atomic<int> pending_{0};
    std::atomic<int> sent_{0};
    std::atomic<bool> stop_{false};
    void* multi_ = nullptr;  // CURLM*, owned by the worker once it runs
    std::thread worker_;
};

// Seconds to wait from a Retry-After value ("120" or an HTTP date); -1 when it is neither.
long parseRetryAfter(const std::string& value, long nowUnix);

}  // namespace cs
