// File helpers shared by everything that persists: whole-file reads and crash-safe replacement.
#pragma once
#include <optional>
#include <string>

namespace cs {

// Whole file as bytes; nullopt when it cannot be opened or read.
std::optional<std::string> readTextFile(const std::string& path);

// Writes to "<path>.tmp", flushes it to disk, then renames it over path, so a crash or a full disk
// never leaves a half-written file. On failure the old file is untouched, the temporary removed,
// and the reason is returned in *error.
bool writeFileAtomic(const std::string& path, const std::string& contents, std::string* error = nullptr);

}  // namespace cs
