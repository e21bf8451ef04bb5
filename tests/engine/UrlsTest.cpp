// What an address looks like in the log (no user info, query or fragment, which can carry keys), and
// which hosts count as this machine.
#include <gtest/gtest.h>

#include "engine/Urls.h"

namespace cs {
namespace {

TEST(Urls, LoggedAddressesKeepSchemeHostPortAndPathOnly) {
    const std::pair<const char*, const char*> cases[] = {
        {"https://cfg.example.com/remote?api_key=s3cret", "https://cfg.example.com/remote"},
        {"https://user:pw@cfg.example.com:8443/a/b#frag", "https://cfg.example.com:8443/a/b"},
        {"http://127.0.0.1:9/v1/tracking", "http://127.0.0.1:9/v1/tracking"},
        {"cfg.example.com/x?token=1", "cfg.example.com/x"},
        {"https://host?@evil/", "https://host"},  // an '@' after the host is not user info
        {"file:///home/me/config.json", "file:///home/me/config.json"},
        {"", ""},
    };
    for (auto [url, logged] : cases) EXPECT_EQ(loggableUrl(url), logged) << url;
}

TEST(Urls, OnlyLoopbackHostsCountAsThisMachine) {
    const std::pair<const char*, bool> cases[] = {
        {"http://127.0.0.1:8080/x", true},
        {"http://127.1.2.3", true},
        {"http://localhost:1", true},
        {"http://[::1]:9/", true},
        {"http://LOCALHOST", true},
        {"http://user@127.0.0.1", true},
        {"http://127.0.0.1.example.com", false},
        {"http://127.0.0.256", false},
        {"http://10.0.0.1", false},
        {"http://example.com/127.0.0.1", false},
        {"http://[::2]", false},
        {"", false},
    };
    for (auto [url, loopback] : cases) EXPECT_EQ(isLoopbackHost(urlHost(url)), loopback) << url;
}

}  // namespace
}  // namespace cs
