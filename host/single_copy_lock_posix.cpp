#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "single_copy_lock.h"

TSingleCopyLock::TSingleCopyLock(std::string fileName) : fileName_(std::move(fileName)) {
    int fd = open(fileName_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        // A folder the user may not write to: an existing lock file, or else the folder
        // itself, still carries the lock.
        fd = open(fileName_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    }
    if (fd < 0) {
        fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    if (fd < 0) {
        // Nothing to lock on: no second copy can be told apart, so none is refused.
        acquired_ = true;
        return;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
        handle_ = fd;
        acquired_ = true;
        return;
    }
    acquired_ = errno != EWOULDBLOCK;
    if (acquired_) {
        handle_ = fd;  // a file system without locks: as above
    } else {
        close(fd);
    }
}

TSingleCopyLock::~TSingleCopyLock() {
    if (handle_ >= 0) {
        close(static_cast<int>(handle_));
    }
}
