/*
 * Supplies identifiers, device strings and the time for analytics records. The advertising
 * identifier outlives the process through PlayerPrefs, while the session id lasts as long as the
 * process. Both time functions read one replaceable clock, so a test that sets it moves them
 * together.
 */
#include "services/AnalyticsDevice.h"

#include <sys/utsname.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <random>

#include "core/Settings.h"
#include "engine/Prefs.h"

namespace cs {
namespace {
// Holds the injected clock; while the function is empty, now() uses the system clock.
AnalyticsDevice::Clock& clock() {
    static AnalyticsDevice::Clock c;
    return c;
}
}  // namespace

// Checks the shape only: 36 characters, dashes at 8, 13, 18 and 23, hex digits elsewhere. The
// version and variant digits are not tested. The cast matters because isxdigit is undefined for
// negative char values.
bool AnalyticsDevice::isUuid(const std::string& s) {
    if (s.size() != 36) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? s[i] != '-' : !std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
    }
    return true;
}

std::string AnalyticsDevice::randomUuid() {
    // One stream per thread: record ids are made on the analytics writer, the identifier on the main thread.
    thread_local std::mt19937_64 rng = [] {
        std::random_device rd;
        std::seed_seq seq{rd(), rd(), rd(), rd()};
        return std::mt19937_64(seq);
    }();
    uint64_t hi = rng(), lo = rng();
    // The low 16 bits of hi form the third group, so 0xABCD becomes 4bcd. In lo the top two bits
    // become 10, so the fourth group starts with 8, 9, a or b.
    hi = (hi & ~0xF000ull) | 0x4000ull;                         // version 4
    lo = (lo & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull;  // RFC 4122 variant
    char buf[40];
    std::snprintf(buf, sizeof buf, "%08x-%04x-%04x-%04x-%012llx", static_cast<unsigned>(hi >> 32),
                  static_cast<unsigned>((hi >> 16) & 0xFFFF), static_cast<unsigned>(hi & 0xFFFF),
                  static_cast<unsigned>(lo >> 48), static_cast<unsigned long long>(lo & 0xFFFFFFFFFFFFull));
    return buf;
}

std::string AnalyticsDevice::advertisingIdentifier() {
    std::string id = PlayerPrefs::GetString(kAdvertisingIdKey);
    // A missing or malformed stored value is replaced by a new one and saved at once, so the next
    // start reads the same identifier.
    if (isUuid(id)) return id;
    id = randomUuid();
    PlayerPrefs::SetString(kAdvertisingIdKey, id);
    PlayerPrefs::Save();
    return id;
}

std::string AnalyticsDevice::sessionId() {
    static const std::string id = [] {
        std::random_device rd;
        std::mt19937_64 rng((static_cast<uint64_t>(rd()) << 32) ^ rd());
        // Dropping one bit keeps the number within 63 bits, so it also fits a signed 64-bit
        // integer.
        return std::to_string(rng() >> 1);
    }();
    return id;
}

std::string AnalyticsDevice::bundleId() {
    return Settings::getString("bundleId", "com.curbside.parking");
}

std::string AnalyticsDevice::osDescription() {
    utsname u{};
    if (uname(&u) != 0) return "Linux";
    return std::string(u.sysname) + " " + u.release + " " + u.machine;
}

std::string AnalyticsDevice::deviceModel() {
    std::ifstream in("/sys/devices/virtual/dmi/id/product_name");
    std::string model;
    // It goes into a request header: printable ASCII only, so no line break can end the header early.
    if (in && std::getline(in, model)) std::erase_if(model, [](char c) { return c < 0x20 || c > 0x7E; });
    // A name left empty by the filter counts as unreadable and falls back to the machine type.
    if (!model.empty()) return model;
    utsname u{};
    return uname(&u) == 0 ? std::string(u.machine) : "Desktop";
}

std::chrono::system_clock::time_point AnalyticsDevice::now() {
    return clock() ? clock()() : std::chrono::system_clock::now();
}

int64_t AnalyticsDevice::unixSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(now().time_since_epoch()).count();
}

void AnalyticsDevice::setClock(Clock c) {
    clock() = std::move(c);
}

}  // namespace cs
