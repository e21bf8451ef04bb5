// The input-script parser given any text: a script or an error message, never a crash.
#include <string>

#include "FuzzSupport.h"
#include "engine/UiAutomation.h"

using namespace cs;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        Debug::setEchoToStderr(false);
        return true;
    }();
    (void)quiet;
    std::string error;
    const auto script =
        automation::parseScript(std::string(reinterpret_cast<const char*>(data), size), &error);
    fuzz::require(script.has_value() || !error.empty(), "a refused script came without a reason");
    return 0;
}
