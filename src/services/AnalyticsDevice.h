// What the analytics and tracking records say about this installation and run: the advertising
// identifier (the desktop has none, so a random one per installation, kept in prefs), the session,
// the package, the OS and the device model. The clock is injectable so retention days can be tested.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace cs {

class AnalyticsDevice {
  public:
    static constexpr const char* kAdvertisingIdKey = "AdvertisingIdentifier";
    static constexpr const char* kAppVersion = "1.0.0";

    // A version-4 UUID, created on first use and stored in prefs.
    static std::string advertisingIdentifier();
    // A fresh random version-4 UUID; callable from any thread.
    static std::string randomUuid();
    static bool isUuid(const std::string& s);
    // Random per process, decimal.
    static std::string sessionId();
    // Setting "bundleId", default "com.curbside.parking".
    static std::string bundleId();
    // "Linux 6.1.0-13-amd64 x86_64" from uname.
    static std::string osDescription();
    // The DMI product name when readable, else the machine type.
    static std::string deviceModel();

    using Clock = std::function<std::chrono::system_clock::time_point()>;
    static std::chrono::system_clock::time_point now();
    static int64_t unixSeconds();
    // Test support: a fixed or stepped clock; an empty function restores the system clock.
    static void setClock(Clock clock);
};

}  // namespace cs
