// The settings loader given any bytes as settings.json: no crash; typed reads of any key return.
#include "FuzzSupport.h"
#include "core/Settings.h"

using namespace cs;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = fuzz::privateDir("settings") + "/settings.json";
    fuzz::writeBytes(path, data, size);
    Settings::clear();
    Settings::load(path);
    for (const char* key :
         {"remoteSettingsUrl", "adFillRate", "adLatencyMs", "adSeed", "adBackend", "trackingKey"}) {
        (void)Settings::getString(key, "x");
        (void)Settings::getInt(key, 1);
        (void)Settings::getFloat(key, 1.0f);
        (void)Settings::getBool(key, true);
    }
    (void)Settings::getSecret("trackingKey", "CURBSIDE_FUZZ_UNSET_VARIABLE");
    return 0;
}
