/*
 * Runs a COM port through a synchronous handle, so the time limits lie in the port's own timeouts
 * and not in a wait of the caller. Send and ReadByte therefore each set the timeouts for their own
 * call just before it, and no call relies on what an earlier one left. Windows error codes are
 * turned into errno numbers before they leave.
 */
#include <windows.h>

#include <cerrno>
#include <string>

#include "serial_line.h"

namespace {

HANDLE AsHandle(std::intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

// Codes without a case of their own come out as EIO, so a failure is never reported as 0.
int ErrnoOf(DWORD code) {
    switch (code) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            return ENOENT;
        // Another program holds the port: Windows opens a COM port only once.
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
            return EACCES;
        case ERROR_SEM_TIMEOUT:
            return ETIMEDOUT;
        default:
            return EIO;
    }
}

// "COM5" as Windows needs it to reach COM10 and above as well.
std::wstring DevicePath(const std::string& path) {
    // "COM5" becomes \\.\COM5; a path that already starts with two backslashes is passed as it is.
    std::wstring wide(path.begin(), path.end());
    return path.rfind("\\\\", 0) == 0 ? wide : L"\\\\.\\" + wide;
}

bool SetTimeouts(HANDLE line, DWORD readWait, DWORD writeBound) {
    COMMTIMEOUTS timeouts{};
    // Return at once with what is there, else wait up to readWait for the first byte.
    timeouts.ReadIntervalTimeout = MAXDWORD;
    timeouts.ReadTotalTimeoutMultiplier = MAXDWORD;
    timeouts.ReadTotalTimeoutConstant = readWait;
    // The write multiplier stays 0, so the bound covers the whole write, whatever its length.
    timeouts.WriteTotalTimeoutConstant = writeBound;
    return SetCommTimeouts(line, &timeouts) != 0;
}

// At least 1, because a total write timeout of 0 means no timeout at all to Windows, and the write
// could then block for good.
DWORD Milliseconds(std::chrono::milliseconds duration) {
    return duration.count() > 0 ? static_cast<DWORD>(duration.count()) : 1;
}

}  // namespace

SerialLine::~SerialLine() {
    Close();
}

void SerialLine::Close() {
    if (IsOpen()) {
        CloseHandle(AsHandle(handle_));
        handle_ = kClosed;
    }
}

int SerialLine::Open(const std::string& path) {
    Close();
    // Share mode 0 keeps other programs out while the line is open.
    const HANDLE line = CreateFileW(DevicePath(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (line == INVALID_HANDLE_VALUE) {
        return ErrnoOf(GetLastError());
    }
    DCB mode{};
    // GetCommState requires the structure's size to be filled in beforehand.
    mode.DCBlength = sizeof mode;
    bool ok = GetCommState(line, &mode) != 0;
    if (ok) {
        mode.BaudRate = CBR_9600;
        mode.ByteSize = 8;
        mode.Parity = NOPARITY;
        mode.StopBits = ONESTOPBIT;
        mode.fBinary = TRUE;
        mode.fParity = FALSE;
        // No handshake: a board that never raises CTS or DSR must still take commands.
        mode.fOutxCtsFlow = FALSE;
        mode.fOutxDsrFlow = FALSE;
        mode.fDsrSensitivity = FALSE;
        mode.fOutX = FALSE;
        mode.fInX = FALSE;
        mode.fRtsControl = RTS_CONTROL_ENABLE;
        mode.fDtrControl = DTR_CONTROL_ENABLE;
        mode.fAbortOnError = FALSE;
        // The 1 ms timeouts only make the port start bounded; Send and ReadByte set their own.
        ok = SetCommState(line, &mode) != 0 && SetTimeouts(line, 1, 1);
    }
    if (!ok) {
        // Read before CloseHandle, which may replace the last error.
        const int error = ErrnoOf(GetLastError());
        CloseHandle(line);
        return error;
    }
    handle_ = reinterpret_cast<std::intptr_t>(line);
    return 0;
}

int SerialLine::Send(const uint8_t* bytes, size_t count, std::chrono::milliseconds bound) {
    if (!IsOpen()) {
        return EBADF;
    }
    const HANDLE line = AsHandle(handle_);
    if (!SetTimeouts(line, 1, Milliseconds(bound))) {
        return ErrnoOf(GetLastError());
    }
    DWORD written = 0;
    if (WriteFile(line, bytes, static_cast<DWORD>(count), &written, nullptr) == 0) {
        const DWORD code = GetLastError();
        // A write that runs out of time may fail with this code or succeed with a short count;
        // both go on to the count check below.
        if (code != ERROR_SEM_TIMEOUT) {
            return ErrnoOf(code);
        }
    }
    if (written < count) {
        // Clears what still waits in the driver's output buffer, so that it cannot go out ahead of
        // the next command.
        PurgeComm(line, PURGE_TXABORT | PURGE_TXCLEAR);
        return ETIMEDOUT;
    }
    return 0;
}

void SerialLine::DropInput() {
    if (IsOpen()) {
        PurgeComm(AsHandle(handle_), PURGE_RXABORT | PURGE_RXCLEAR);
    }
}

bool SerialLine::ReadByte(uint8_t& byte, std::chrono::milliseconds wait) {
    if (!IsOpen() || wait.count() <= 0) {
        return false;
    }
    const HANDLE line = AsHandle(handle_);
    DWORD read = 0;
    // A read that times out still succeeds, with zero bytes, so the count has to be checked too.
    return SetTimeouts(line, Milliseconds(wait), 1) &&
           ReadFile(line, &byte, 1, &read, nullptr) != 0 && read == 1;
}
