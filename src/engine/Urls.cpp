/*
 * Takes addresses apart by plain character search, with no decoding or validation. A shared helper
 * finds the half-open range holding user info, host and port. One function rebuilds a loggable
 * address around that range, and the other reduces it to a bare host, the form the loopback test
 * compares.
 */
#include "engine/Urls.h"

#include <algorithm>
#include <cctype>

namespace cs {
namespace {
// Where the authority (user info, host, port) of an address starts and ends.
void authority(const std::string& url, size_t& begin, size_t& end) {
    const size_t scheme = url.find("://");
    begin = scheme == std::string::npos ? 0 : scheme + 3;
    end = url.find_first_of("/?#", begin);
    if (end == std::string::npos) end = url.size();
}
}  // namespace

std::string loggableUrl(const std::string& url) {
    size_t begin = 0, end = 0;
    authority(url, begin, end);
    size_t hostBegin = begin;
    if (const size_t at = url.find('@', begin); at != std::string::npos && at < end) hostBegin = at + 1;
    const size_t cut = url.find_first_of("?#", end);
    return url.substr(0, begin) + url.substr(hostBegin, end - hostBegin) +
           url.substr(end, (cut == std::string::npos ? url.size() : cut) - end);
}

std::string urlHost(const std::string& url) {
    size_t begin = 0, end = 0;
    authority(url, begin, end);
    std::string host = url.substr(begin, end - begin);
    if (const size_t at = host.rfind('@'); at != std::string::npos) host.erase(0, at + 1);
    // Brackets are handled before the port cut because an IPv6 host has colons of its own:
    // "[::1]:8080" gives "::1".
    if (!host.empty() && host.front() == '[') {
        const size_t close = host.find(']');
        return close == std::string::npos ? "" : host.substr(1, close - 1);
    }
    if (const size_t colon = host.find(':'); colon != std::string::npos) host.erase(colon);
    std::transform(host.begin(), host.end(), host.begin(), [](unsigned char c) { return std::tolower(c); });
    return host;
}

bool isLoopbackHost(const std::string& host) {
    if (host == "localhost" || host == "::1") return true;
    // 127.x.y.z written as a dotted quad of decimal numbers.
    if (host.rfind("127.", 0) != 0) return false;
    int parts = 0;
    size_t i = 0;
    while (i < host.size()) {
        size_t j = i;
        while (j < host.size() && std::isdigit(static_cast<unsigned char>(host[j]))) ++j;
        // The three-digit limit is tested first, so stoi never sees a number too big for int.
        if (j == i || j - i > 3 || std::stoi(host.substr(i, j - i)) > 255) return false;
        ++parts;
        if (j == host.size()) break;
        if (host[j] != '.') return false;
        i = j + 1;
        if (i == host.size()) return false;
    }
    // "127.1" passes the loop with two parts and is refused here.
    return parts == 4;
}

}  // namespace cs
