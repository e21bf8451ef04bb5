// The geolocation answer parser given any body: a location or a refusal with a reason; the GDPR
// decision takes whatever it returns.
#include <string>

#include "FuzzSupport.h"
#include "services/LMTrackingModules.h"

using namespace cs;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Location where;
    std::string why;
    const bool ok =
        LocalisationUtils::parseAnswer(std::string(reinterpret_cast<const char*>(data), size), where, why);
    fuzz::require(ok || !why.empty(), "a refused answer came without a reason");
    (void)LocalisationUtils::isGDPRApplied(where);
    return 0;
}
