// File helpers shared by everything that persists: whole-file reads and crash-safe replacement.
#pragma once
#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>

namespace cs {

// Whole file as bytes; nullopt when it cannot be opened or read, is larger than maxBytes, or is not
// a regular file: a FIFO, a device or a directory is refused without waiting on it. The reason goes
// to *error.
inline constexpr std::size_t kMaxReadBytes = 256u << 20;
std::optional<std::string> readTextFile(const std::string& path, std::string* error = nullptr,
                                        std::size_t maxBytes = kMaxReadBytes);

// Writes to "<path>.tmp", flushes it to disk, then renames it over path, so a crash or a full disk
// never leaves a half-written file. On failure the old file is untouched, the temporary removed,
// and the reason is returned in *error.
bool writeFileAtomic(const std::string& path, const std::string& contents, std::string* error = nullptr);

// Opens a file for appending ("ab"), creating it; nullptr with the reason when it cannot be opened or
// is not a regular file. A FIFO in its place is refused instead of waited on.
std::FILE* openForAppend(const std::string& path, std::string* error = nullptr);

// Keeps a damaged file for recovery by hand under "<path>.corrupt-<unix seconds>" (with "-2", "-3"
// ... when that name is taken): moved there, or with move false copied there byte for byte. A move
// that fails falls back to a copy. Returns the name it is kept under, or nullopt with the reason.
std::optional<std::string> keepFileAside(const std::string& path, bool move, std::string* error = nullptr);

}  // namespace cs
