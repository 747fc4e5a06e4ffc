#include <windows.h>

#include <utility>

#include "single_copy_lock.h"
#include "utf16_text.h"

// The lock is the lock file opened with no sharing: a second open fails with a sharing
// violation for as long as the first copy's handle is open.
TSingleCopyLock::TSingleCopyLock(std::string fileName) : fileName_(std::move(fileName)) {
    const std::wstring name = Utf16Text(fileName_);
    HANDLE file = ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_SHARING_VIOLATION) {
        // A folder the user may not write to: an existing lock file still carries the lock.
        file = ::CreateFileW(name.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    if (file != INVALID_HANDLE_VALUE) {
        handle_ = reinterpret_cast<long long>(file);
        acquired_ = true;
        return;
    }
    // Held by another copy; otherwise nothing to lock on, and no second copy can be told apart.
    acquired_ = ::GetLastError() != ERROR_SHARING_VIOLATION;
}

TSingleCopyLock::~TSingleCopyLock() {
    if (handle_ != -1) {
        ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
    }
}
