// The Retry-After header of a throttled service answer (the cloud flag's, the tracking endpoint's)
// given any text: seconds to wait or -1, never a crash or an overflow.
#include <string>

#include "FuzzSupport.h"
#include "services/HttpClient.h"

using namespace cs;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const long wait = parseRetryAfter(std::string(reinterpret_cast<const char*>(data), size), 1766500000L);
    fuzz::require(wait >= -1, "a wait below -1");
    return 0;
}
