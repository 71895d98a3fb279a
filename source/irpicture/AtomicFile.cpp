#include "AtomicFile.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace solenne_cli {
namespace {

// The temporaries being written, for the signal handler to remove when the
// tool is interrupted (Ctrl-C, a terminal closing, kill): fixed slots, so
// that the handler only reads memory that is always there.
constexpr int kSlots = 8;
char temporaries[kSlots][4096];
volatile std::sig_atomic_t slotInUse[kSlots];
constexpr int kInterruptSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void removeTemporariesAndStop(int signal) {
    for (int i = 0; i < kSlots; ++i)
        if (slotInUse[i]) ::unlink(temporaries[i]);
    // Then end as the signal would have ended the tool.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

void installHandlers() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    struct sigaction action {};
    action.sa_handler = removeTemporariesAndStop;
    sigemptyset(&action.sa_mask);
    for (int s : kInterruptSignals) {
        // A signal the tool was started to ignore (nohup) stays ignored.
        struct sigaction previous {};
        if (::sigaction(s, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
        ::sigaction(s, &action, nullptr);
    }
}

// Keeps `path` in a free slot while it lives; -1 when every slot is taken
// (the file is then still removed on every other way out).
class Registration {
public:
    explicit Registration(const std::string& path) {
        if (path.size() >= sizeof temporaries[0]) return;
        installHandlers();
        for (int i = 0; i < kSlots; ++i) {
            if (slotInUse[i]) continue;
            std::memcpy(temporaries[i], path.c_str(), path.size() + 1);
            slotInUse[i] = 1;
            slot = i;
            return;
        }
    }
    ~Registration() {
        if (slot >= 0) slotInUse[slot] = 0;
    }
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;

private:
    int slot = -1;
};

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
    // From here until it is renamed or removed, an interruption removes it too.
    const Registration registration(temporary);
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
