// The templates reader and its checks given any text: a clear error or usable lists, no crash.
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "FuzzSupport.h"
#include "parkingjam/data/ContentCheck.h"
#include "parkingjam/data/Templates.h"

using namespace cs;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto j = nlohmann::ordered_json::parse(data, data + size, nullptr, false);
    if (j.is_discarded()) return 0;
    try {
        const Templates t = templatesFromJson(j);
        (void)checkTemplates(t, "fuzz.json");
    } catch (const std::runtime_error&) {
    }
    return 0;
}
