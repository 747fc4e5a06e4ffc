#include <windows.h>

#include "file_identity.h"
#include "utf16_text.h"

std::optional<TFileIdentity> TFileIdentity::Of(const std::string& path) {
    // No access asked for and every sharing allowed: looking must not get in anyone's way.
    HANDLE file = ::CreateFileW(Utf16Text(path).c_str(), 0,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    const BOOL known = ::GetFileInformationByHandle(file, &information);
    ::CloseHandle(file);
    if (!known) {
        return std::nullopt;
    }
    return TFileIdentity(
        information.dwVolumeSerialNumber,
        (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow);
}
