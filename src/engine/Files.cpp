#include "engine/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace cs {

std::optional<std::string> readTextFile(const std::string& path, std::string* error, std::size_t maxBytes) {
    auto fail = [&](std::string why) -> std::optional<std::string> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    // Non-blocking, so that opening a FIFO returns at once; the type is then checked on what was
    // opened, not on the name, which could change in between.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return fail(std::string("cannot open: ") + std::strerror(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int saved = errno;
        ::close(fd);
        return fail(std::string("cannot stat: ") + std::strerror(saved));
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        const char* kind = S_ISFIFO(st.st_mode)                         ? "a FIFO"
                           : S_ISDIR(st.st_mode)                        ? "a directory"
                           : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? "a device"
                           : S_ISSOCK(st.st_mode)                       ? "a socket"
                                                                        : "not a regular file";
        return fail(std::string("not a regular file (") + kind + ")");
    }
    if (static_cast<std::size_t>(st.st_size) > maxBytes) {
        ::close(fd);
        return fail("larger than " + std::to_string(maxBytes) + " bytes");
    }
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buf[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int saved = errno;
            ::close(fd);
            return fail(std::string("read failed: ") + std::strerror(saved));
        }
        if (n == 0) break;
        bytes.append(buf, static_cast<std::size_t>(n));
        // The file may grow while it is read.
        if (bytes.size() > maxBytes) {
            ::close(fd);
            return fail("larger than " + std::to_string(maxBytes) + " bytes");
        }
    }
    ::close(fd);
    return bytes;
}

bool writeFileAtomic(const std::string& path, const std::string& contents, std::string* error) {
    const std::string tmp = path + ".tmp";
    auto fail = [&](const char* what, int code) {
        if (error) *error = std::string(what) + ": " + std::strerror(code);
        ::unlink(tmp.c_str());
        return false;
    };
    // A leftover of an earlier crash is removed first and the new one created exclusively, so a
    // FIFO or a link planted under the temporary name is never opened.
    ::unlink(tmp.c_str());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (error) *error = std::string("cannot create ") + tmp + ": " + std::strerror(errno);
        return false;
    }
    const char* p = contents.data();
    size_t left = contents.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        // A short write is followed by one that fails (ENOSPC, or EFBIG past a file-size limit,
        // SIGXFSZ being ignored); a write of nothing is taken as a full disk too.
        if (n <= 0) {
            const int code = n == 0 ? ENOSPC : errno;
            ::close(fd);
            return fail("write failed", code);
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0) {
        const int code = errno;
        ::close(fd);
        return fail("fsync failed", code);
    }
    if (::close(fd) != 0) return fail("close failed", errno);
    if (std::rename(tmp.c_str(), path.c_str()) != 0) return fail("rename failed", errno);
    return true;
}

std::FILE* openForAppend(const std::string& path, std::string* error) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (error) *error = std::string("cannot open: ") + std::strerror(errno);
        return nullptr;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        if (error) *error = "not a regular file";
        return nullptr;
    }
    // Writes to a regular file never wait anyway; the flag only kept the open from blocking.
    ::fcntl(fd, F_SETFL, O_WRONLY | O_APPEND);
    std::FILE* f = ::fdopen(fd, "ab");
    if (!f) {
        if (error) *error = std::string("cannot open: ") + std::strerror(errno);
        ::close(fd);
    }
    return f;
}

std::optional<std::string> keepFileAside(const std::string& path, bool move, std::string* error) {
    namespace fs = std::filesystem;
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    const std::string base = path + ".corrupt-" + std::to_string(seconds);
    std::string target = base;
    std::error_code ec;
    for (int n = 2; fs::exists(fs::symlink_status(target, ec)); ++n) target = base + "-" + std::to_string(n);
    std::string why;
    if (move) {
        fs::rename(path, target, ec);
        if (!ec) return target;
        why = ec.message() + "; copy: ";
    }
    std::string readError;
    if (auto bytes = readTextFile(path, &readError)) {
        std::string copyError;
        if (writeFileAtomic(target, *bytes, &copyError)) return target;
        why += copyError;
    } else {
        why += readError;
    }
    if (error) *error = why;
    return std::nullopt;
}

}  // namespace cs
