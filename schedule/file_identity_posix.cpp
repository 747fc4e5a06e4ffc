#include <sys/stat.h>

#include "file_identity.h"

std::optional<TFileIdentity> TFileIdentity::Of(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        return std::nullopt;
    }
    return TFileIdentity(static_cast<std::uint64_t>(status.st_dev),
                         static_cast<std::uint64_t>(status.st_ino));
}
