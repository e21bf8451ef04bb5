// Where the shipped content lives (level packs, settings assets). Looked up, in order: the
// CURBSIDE_CONTENT environment variable, "content" next to the binary's parent folder, then the
// source tree the binary was built from.
#pragma once
#include <string>

namespace cs {

class Resources {
public:
    static std::string contentRoot();
    // contentRoot() joined with a relative path such as "parkingjam/levels.json".
    static std::string path(const std::string& relative);
    static void setContentRoot(const std::string& root);
};

}  // namespace cs
