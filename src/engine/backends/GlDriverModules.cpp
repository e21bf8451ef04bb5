#include "engine/backends/GlDriverModules.h"

// GCC says so with __SANITIZE_ADDRESS__, clang only through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define CURBSIDE_PIN_GL_MODULES 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CURBSIDE_PIN_GL_MODULES 1
#endif
#endif

#if defined(CURBSIDE_PIN_GL_MODULES)
#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <string>
#include <vector>
#endif

namespace cs {

#if defined(CURBSIDE_PIN_GL_MODULES)
namespace {
// The libraries a GL context pulls in on Linux: the vendor-neutral dispatch, Mesa's front ends and
// its drivers. Matched on the file name only.
bool isGlDriverModule(const char* path) {
    for (const char* part : {"/dri/", "libGLX", "libEGL", "libGLdispatch", "libglapi", "libgallium",
                             "libLLVM", "libGL.so", "libOpenGL"})
        if (std::strstr(path, part)) return true;
    return false;
}
}  // namespace

void pinGlDriverModules() {
    std::vector<std::string> found;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            if (info->dlpi_name && *info->dlpi_name && isGlDriverModule(info->dlpi_name))
                static_cast<std::vector<std::string>*>(out)->push_back(info->dlpi_name);
            return 0;
        },
        &found);
    // RTLD_NOLOAD: only what is loaded already; RTLD_NODELETE: never unmapped, even after its last
    // dlclose. The handle is dropped on purpose.
    for (const std::string& path : found) (void)dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}
#else
void pinGlDriverModules() {}
#endif

}  // namespace cs
