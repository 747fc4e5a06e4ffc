#include <windows.h>

#include <utility>

#include "bell_output_lock.h"
#include "lpt_constants.h"
#include "utf16_text.h"

// The global namespace: copies in every session of the machine see the same lock.
std::string TBellOutputLock::DefaultPrefix() {
    return "Global\\";
}

// The driver lets any number of handles write to a port: each port is locked.
std::vector<std::string> ParallelPortOutputs() {
    std::vector<std::string> outputs;
    for (const LptPort& port : kLptPorts) {
        outputs.push_back(std::string("port-") + (port.Label + 1));  // the label without "$"
    }
    return outputs;
}

// The lock is a named mutex: it exists while a holder's handle is open, so its existence
// alone says the output is taken.
TBellOutputLock::TBellOutputLock(std::string output, const std::string& prefix)
    : output_(std::move(output)) {
    const std::wstring name = Utf16Text(prefix + BellOutputLockName(output_));
    HANDLE mutex = ::CreateMutexW(nullptr, FALSE, name.c_str());
    const DWORD error = ::GetLastError();
    if (mutex != nullptr && error != ERROR_ALREADY_EXISTS) {
        handle_ = reinterpret_cast<long long>(mutex);
        acquired_ = true;
        return;
    }
    if (mutex != nullptr) {
        ::CloseHandle(mutex);
    }
    // Made by another account, whose mutex this one may not open: taken all the same.
    // Otherwise nothing to lock on, and no second copy can be told apart.
    acquired_ = mutex == nullptr && error != ERROR_ACCESS_DENIED;
}

TBellOutputLock::~TBellOutputLock() {
    if (handle_ != -1) {
        ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
    }
}
