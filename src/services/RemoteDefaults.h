// The publisher's default remote answer, shipped with the game as content: what a new install
// plays with until a remote answer has been stored (the remote answer always wins). A missing or
// broken file leaves the built-in first-run defaults, said once in the log.
#pragma once
#include <map>
#include <string>

#include "services/RemoteConfig.h"

namespace cs {

struct RemoteDefaults {
    // The remote-settings keys of the answer, read as a fetched answer is.
    RemoteConfigResponse settings;
    // The cloud flags by key.
    std::map<std::string, bool> cloud;
    bool loaded = false;

    // Reads "Lumaro/RemoteDefaults.json" once per process.
    static const RemoteDefaults& shipped();
    // Reads the file again (tests point the content root elsewhere).
    static void reload();
    // Parses a file's text; false (and a reason) when it is not the expected object.
    static bool parse(const std::string& text, RemoteDefaults& out, std::string* why);

    // A cloud flag's shipped value, `fallback` when the answer has none.
    bool cloudFlag(const std::string& key, bool fallback) const;
};

}  // namespace cs
