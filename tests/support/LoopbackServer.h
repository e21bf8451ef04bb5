// Loopback HTTP servers for service tests: a cpp-httplib server on 127.0.0.1 at a free port, run in
// its own thread, and a listener that accepts connections but never answers (a hung server).
#pragma once
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "services/HttpClient.h"

namespace cs::test {

class LoopbackServer {
  public:
    httplib::Server server;

    // Call after adding the routes.
    void start() {
        // One request per connection: a kept-alive socket would hold stop() for the read time-out.
        server.set_keep_alive_max_count(1);
        port_ = server.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LoopbackServer() {
        server.stop();
        if (thread_.joinable()) thread_.join();
    }
    int port() const { return port_; }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

  private:
    int port_ = 0;
    std::thread thread_;
};

// The kernel completes the handshake from the backlog; nobody ever reads or writes.
class SilentServer {
  public:
    SilentServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 16);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
    }
    ~SilentServer() { ::close(fd_); }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

  private:
    int fd_ = -1;
    int port_ = 0;
};

// Polls until nothing is pending, at most `limitMs` of wall time; the bound only stops a broken
// test from hanging, no assertion depends on it.
inline bool drain(HttpClient& client, int limitMs = 10000) {
    for (int waited = 0; client.pending() > 0 && waited < limitMs; waited += 2) {
        client.poll();
        if (client.pending() == 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    client.poll();
    return client.pending() == 0;
}

}  // namespace cs::test
