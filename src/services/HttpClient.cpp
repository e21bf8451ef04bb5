/*
 * Runs web requests on one background thread with a curl multi handle. send queues a job and wakes
 * the worker, which starts it, collects the answer through the two curl callbacks and files it as
 * finished. poll then runs the callbacks on its caller's thread, except for jobs marked
 * completeOnWorker, which are called back on the worker. mutex_ guards the two queues between the
 * threads; the running transfers belong to the worker alone.
 */
#include "services/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace cs {
namespace {

// The body and header pointers reach into the Job's response, so the Job must outlive the
// transfer; it is held by unique_ptr and keeps its address when moved between containers.
struct Transfer {
    void* job = nullptr;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string* body = nullptr;
    std::map<std::string, std::string>* responseHeaders = nullptr;
    size_t maxBody = 0;
    bool tooLarge = false;
};

size_t onBody(char* data, size_t size, size_t n, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t bytes = size * n;
    // Checked before appending, so the stored body stays within the limit. With a limit of 100 and
    // 90 bytes held, a chunk of 10 is kept and one of 11 aborts.
    if (t->body->size() + bytes > t->maxBody) {
        t->tooLarge = true;
        return 0;  // aborts the transfer
    }
    t->body->append(data, bytes);
    return bytes;
}

// Receives one header line per call. Names are stored in lower case, so lookups must use that; a
// repeated name keeps its last value.
size_t onHeader(char* data, size_t size, size_t n, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t bytes = size * n;
    std::string line(data, bytes);
    const size_t colon = line.find(':');
    if (colon != std::string::npos) {
        std::string name = line.substr(0, colon);
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        std::string value = line.substr(colon + 1);
        const char* ws = " \t\r\n";
        const size_t a = value.find_first_not_of(ws);
        // Trims both ends, including the line break: " text/html\r\n" becomes "text/html", and a
        // blank value becomes an empty string.
        value = a == std::string::npos ? "" : value.substr(a, value.find_last_not_of(ws) - a + 1);
        (*t->responseHeaders)[name] = value;
    } else if (line.rfind("HTTP/", 0) == 0) {
        t->responseHeaders->clear();  // a new response (after a redirect): forget the old one's headers
    }
    return bytes;
}

// curl's global setup must run once per process, however many clients start workers.
void globalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

HttpClient::HttpClient(bool deliverFromFrameLoop) : registered_(deliverFromFrameLoop) {
    if (registered_) Engine::addSystem(this);
}

// The order matters: stop_ is set before the wakeup so the worker sees it, and the join comes
// before the cleanup because the worker uses multi_ until it returns.
HttpClient::~HttpClient() {
    if (registered_) Engine::removeSystem(this);
    stop_ = true;
    if (multi_) curl_multi_wakeup(static_cast<CURLM*>(multi_));
    if (worker_.joinable()) worker_.join();
    if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

HttpClient& HttpClient::shared() {
    static HttpClient client(true);
    return client;
}

void HttpClient::startWorker() {
    globalInit();
    // Must exist before the thread starts, as workerLoop reads it first.
    multi_ = curl_multi_init();
    worker_ = std::thread([this] { workerLoop(); });
}

void HttpClient::send(HttpRequest request, Callback done) {
    auto job = std::make_unique<Job>();
    job->request = std::move(request);
    job->done = std::move(done);
    // Counted before the job is queued, so the worker cannot finish it and decrement first.
    ++pending_;
    ++sent_;
    {
        std::lock_guard lock(mutex_);
        queued_.push_back(std::move(job));
    }
    if (!worker_.joinable()) startWorker();
    // Without this a new job could sit until the worker's one-second wait runs out.
    curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

// Takes the finished jobs in one swap and calls back outside the lock, so a callback may call send
// without deadlock. Answers that arrive meanwhile wait for the next poll. Returns how many jobs
// were taken.
int HttpClient::poll() {
    std::deque<std::unique_ptr<Job>> ready;
    {
        std::lock_guard lock(mutex_);
        ready.swap(finished_);
    }
    for (auto& job : ready) {
        --pending_;
        if (job->done) job->done(job->response);
    }
    return static_cast<int>(ready.size());
}

void HttpClient::workerLoop() {
    auto* multi = static_cast<CURLM*>(multi_);
    std::vector<std::unique_ptr<Transfer>> running;
    std::map<void*, std::unique_ptr<Job>> jobs;

    auto start = [&](std::unique_ptr<Job> job) {
        auto t = std::make_unique<Transfer>();
        t->job = job.get();
        t->body = &job->response.body;
        t->responseHeaders = &job->response.headers;
        t->maxBody = job->request.maxBodyBytes;
        CURL* e = curl_easy_init();
        t->easy = e;
        const HttpRequest& r = job->request;
        curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
        // Keeps curl from using signals for timeouts, which is unsuitable in a threaded program.
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        // The wildcard bypasses proxies for every host, including those set in the environment.
        curl_easy_setopt(e, CURLOPT_NOPROXY, "*");
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https,file");
        curl_easy_setopt(e, CURLOPT_DEFAULT_PROTOCOL, "https");  // an address without a scheme
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, 3L);
        // A redirect never turns a web address into a local file read.
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, r.timeoutMs);
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, r.timeoutMs);
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, onHeader);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
        // Lets the loop get from a completed curl handle back to its Transfer.
        curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
        curl_easy_setopt(e, CURLOPT_USERAGENT, "curbside/1");
        // Any other method goes out as curl's default GET, and its body is ignored.
        if (r.method == "POST") {
            curl_easy_setopt(e, CURLOPT_POST, 1L);
            // curl keeps this pointer without copying, so the request must live until finish. The
            // explicit size lets the body contain zero bytes.
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, r.body.c_str());
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
        }
        for (const std::string& h : r.headers) t->headers = curl_slist_append(t->headers, h.c_str());
        if (t->headers) curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
        curl_multi_add_handle(multi, e);
        jobs[t->job] = std::move(job);
        running.push_back(std::move(t));
    };

    auto finish = [&](Transfer* t, CURLcode code) {
        std::unique_ptr<Job> job = std::move(jobs[t->job]);
        jobs.erase(t->job);
        HttpResponse& resp = job->response;
        long status = 0;
        curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
        // A file read has no HTTP status; 200 lets callers treat it like a successful web answer.
        if (job->request.url.rfind("file:", 0) == 0 && code == CURLE_OK) status = 200;
        resp.status = status;
        // Tested first, because the abort in onBody also arrives as a curl error. A status such as
        // 404 is an answer, not an error, and leaves the error text alone.
        if (t->tooLarge) {
            resp.error = "answer larger than " + std::to_string(job->request.maxBodyBytes) + " bytes";
            resp.body.clear();
        } else if (code != CURLE_OK) {
            resp.error = curl_easy_strerror(code);
            resp.timedOut = code == CURLE_OPERATION_TIMEDOUT;
        }
        curl_multi_remove_handle(multi, t->easy);
        curl_easy_cleanup(t->easy);
        curl_slist_free_all(t->headers);
        // Destroys the Transfer, so t must not be used below.
        std::erase_if(running, [t](const auto& p) { return p.get() == t; });
        // This callback runs on the worker and holds up the other transfers until it returns. The
        // job counts as pending until then.
        if (job->request.completeOnWorker) {
            if (job->done) job->done(job->response);
            --pending_;
            return;
        }
        std::lock_guard lock(mutex_);
        finished_.push_back(std::move(job));
    };

    while (!stop_) {
        std::deque<std::unique_ptr<Job>> fresh;
        {
            std::lock_guard lock(mutex_);
            fresh.swap(queued_);
        }
        for (auto& j : fresh) start(std::move(j));
        int still = 0;
        curl_multi_perform(multi, &still);
        int left = 0;
        // One perform call can complete several transfers, so the messages are drained.
        while (CURLMsg* m = curl_multi_info_read(multi, &left)) {
            if (m->msg != CURLMSG_DONE) continue;
            Transfer* t = nullptr;
            curl_easy_getinfo(m->easy_handle, CURLINFO_PRIVATE, &t);
            // The result goes in by value, as the message is no longer valid once finish removes
            // the handle.
            finish(t, m->data.result);
        }
        // Sleeps until there is socket activity or a wakeup, at most a second.
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    // Shutting down: abandon what is still in flight; nobody is left to hear the answers.
    for (auto& t : running) {
        curl_multi_remove_handle(multi, t->easy);
        curl_easy_cleanup(t->easy);
        curl_slist_free_all(t->headers);
    }
}

// Gives the seconds to wait, or -1 if the value cannot be read. "120" gives 120; a date 90 seconds
// after nowUnix gives 90, and a past date gives 0.
long parseRetryAfter(const std::string& value, long nowUnix) {
    if (value.empty()) return -1;
    // Up to nine digits fit even a 32-bit long; longer numbers are refused.
    if (std::all_of(value.begin(), value.end(), [](unsigned char c) { return std::isdigit(c); }))
        return value.size() > 9 ? -1 : std::strtol(value.c_str(), nullptr, 10);
    const time_t when = curl_getdate(value.c_str(), nullptr);
    if (when < 0) return -1;
    return std::max(0L, static_cast<long>(when) - nowUnix);
}

}  // namespace cs
