/*
 * Finds the content folder on first use and keeps it in one process-wide string that later lookups
 * share.
 */
#include "engine/Resources.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace cs {
namespace fs = std::filesystem;
namespace {
std::string& root() {
    static std::string r;
    return r;
}
std::string findRoot() {
    if (const char* env = std::getenv("CURBSIDE_CONTENT"); env && *env) return env;
    char buf[4096];
    // readlink adds no terminator, so one byte is held back for it.
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n > 0) {
        buf[n] = 0;
        fs::path exe(buf);
        // Climbs from the binary's folder: /a/b/game tries /a/b, then /a, and stops before the
        // root.
        for (fs::path dir = exe.parent_path(); !dir.empty() && dir != dir.root_path(); dir = dir.parent_path())
            if (fs::is_directory(dir / "content" / "parkingjam")) return (dir / "content").string();
    }
#ifdef CURBSIDE_SOURCE_DIR
    return (fs::path(CURBSIDE_SOURCE_DIR) / "content").string();
#else
    return "content";
#endif
}
}  // namespace

std::string Resources::contentRoot() {
    // Empty means not looked up yet, so setting an empty root makes the next call search again.
    if (root().empty()) root() = findRoot();
    return root();
}

std::string Resources::path(const std::string& relative) { return (fs::path(contentRoot()) / relative).string(); }

void Resources::setContentRoot(const std::string& r) { root() = r; }

}  // namespace cs
