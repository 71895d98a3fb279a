#include "AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace solenne_cli {
namespace {

// A new, empty file beside `path`; its name is unique in this process and
// created exclusively, so concurrent runs never share it. -1 with errno on failure.
int createTemporary(const std::string& path, std::string& temporary) {
    static std::atomic<unsigned> serial{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = path + ".part-" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Flushes a finished file to disk before it replaces anything.
bool syncFile(const std::string& path, std::string& reason) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        reason = std::strerror(errno);
        if (fd >= 0) ::close(fd);
        return false;
    }
    ::close(fd);
    return true;
}

}  // namespace

bool writeFileAtomically(const std::string& path, const FileWriter& write, std::string& error) {
    std::string temporary;
    const int fd = createTemporary(path, temporary);
    if (fd < 0) {
        error = "cannot write '" + path + "': " + std::strerror(errno);
        return false;
    }
    ::close(fd);
    std::string reason;
    bool ok = false;
    try {
        ok = write(temporary, reason) && syncFile(temporary, reason);
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
    if (ok && ::rename(temporary.c_str(), path.c_str()) != 0) {
        reason = std::strerror(errno);
        ok = false;
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        error = "cannot write '" + path + "': " + (reason.empty() ? "write failed" : reason);
    }
    return ok;
}

}  // namespace solenne_cli
