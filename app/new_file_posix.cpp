#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "new_file.h"

namespace {

bool Move(const char* from, const char* to) {
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return false;
    }
    // A file system without RENAME_NOREPLACE: a hard link also refuses an existing name.
    return link(from, to) == 0;
}

void SyncFolder() {
    const int fd = open(".", O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

}  // namespace

bool NameTaken(const char* name) {
    struct stat existing {};
    return lstat(name, &existing) == 0;
}

TTemporaryFile::TTemporaryFile() {
    char name[] = ".Baza.db.XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) {
        throw std::runtime_error(std::string("cannot make a temporary file: ") +
                                 std::strerror(errno));
    }
    // mkstemp makes the file private; the database gets the usual mode of a new file.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    close(fd);
    name_ = name;
}

TTemporaryFile::~TTemporaryFile() {
    unlink(name_.c_str());
    unlink((name_ + "-journal").c_str());
}

TPlacement PlaceWithoutOverwriting(const char* from, const char* to) {
    TPlacement placement;
    if (Move(from, to)) {
        SyncFolder();
        placement.Placed = true;
    } else if (errno == EEXIST) {
        placement.NameTaken = true;
    } else {
        placement.Error = std::strerror(errno);
    }
    return placement;
}
