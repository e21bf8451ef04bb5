// The remote-settings answer parser given any body: a configuration or a refusal with a reason,
// and typed reads that return.
#include <string>

#include "FuzzSupport.h"
#include "services/RemoteConfig.h"

using namespace cs;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RemoteConfigResponse r;
    std::string why;
    const bool ok = r.parse(std::string(reinterpret_cast<const char*>(data), size), &why);
    fuzz::require(ok || !why.empty(), "a refused answer came without a reason");
    for (const char* key : {"AdJump", "HideAllAds", "BannerShow", "CoinOfferOne", ""}) {
        (void)r.GetBool(key, true);
        (void)r.GetInt(key, 1);
    }
    return 0;
}
