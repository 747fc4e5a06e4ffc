#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "bell_output_lock.h"

// /run/lock is writable by every user on Debian, so every account's copies meet there.
std::string TBellOutputLock::DefaultPrefix() {
    return "/run/lock/";
}

// ppdev's claim refuses a second copy by itself within a tenth of a second.
std::vector<std::string> ParallelPortOutputs() {
    return {};
}

TBellOutputLock::TBellOutputLock(std::string output, const std::string& prefix)
    : output_(std::move(output)) {
    const std::string path = prefix + BellOutputLockName(output_) + ".lock";
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd >= 0) {
        // Past the umask: the next copy may run under another account. Only the file's
        // owner may, and need, do so.
        (void)fchmod(fd, 0666);
    } else {
        fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    }
    if (fd < 0) {
        // Nowhere to lock: no second copy can be told apart, so none is refused.
        acquired_ = true;
        return;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK) {
        handle_ = fd;
        acquired_ = true;
        return;
    }
    close(fd);
}

TBellOutputLock::~TBellOutputLock() {
    if (handle_ >= 0) {
        close(static_cast<int>(handle_));
    }
}
