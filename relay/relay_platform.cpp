/*
 * Answers a Windows-style device interface by turning register accesses into calls on relay
 * boards. A caller opens the device and then uses DeviceIoControl, which hands TransferPairs a
 * callback into AccessRegister; that picks the port and register, and data accesses go on to
 * SwitchBell or ReadData. These two share the port's state: SwitchBell records whether the board
 * took the last switch and whether the bell may be on, ReadData reports from that, and Retry sends
 * again what was not taken.
 */
#include "relay_platform.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <iterator>
#include <utility>

#include "lpt_constants.h"

namespace {

constexpr uint8_t kBellBit = 0x04;
// What an idle present port shows: no printer, inputs pulled up.
constexpr uint8_t kStatusOfPresentPort = 0x78;
constexpr uint8_t kReadOfAbsentPort = 0xFF;

char DeviceToken;

// The port an address byte names, as an index in the order of kLptPorts.
size_t PortIndex(uint8_t addressByte) {
    const uint16_t base = LptPortBase(addressByte);
    size_t index = 0;
    // Stops at the last entry without comparing it, so a base that matches none of the earlier
    // ports gives the last index and the result stays inside kLptPorts.
    while (index + 1 < std::size(kLptPorts) && kLptPorts[index].Base != base) {
        ++index;
    }
    return index;
}

}  // namespace

RelayPlatform::RelayPlatform(std::vector<std::unique_ptr<RelayBoard>> boards) {
    // Stable from start to start: by key, and equal keys by the order they were found in.
    std::stable_sort(boards.begin(), boards.end(),
                     [](const auto& a, const auto& b) { return a->Key() < b->Key(); });
    for (size_t i = 0; i < boards.size(); ++i) {
        if (i < ports_.size()) {
            ports_[i].Board = std::move(boards[i]);
        } else {
            // Boards past the third stay owned here but get no port, so they are never switched;
            // Assignment still lists them.
            unused_.push_back(std::move(boards[i]));
        }
    }
}

RelayBoard* RelayPlatform::BoardAt(int index) const {
    return index >= 0 && index < 3 ? ports_[index].Board.get() : nullptr;
}

std::vector<std::string> RelayPlatform::Assignment() const {
    std::vector<std::string> lines;
    for (int i = 0; i < 3; ++i) {
        if (ports_[i].Board != nullptr) {
            lines.push_back(std::string(kLptPorts[i].Label) + ": " +
                            ports_[i].Board->Description());
        }
    }
    for (const auto& board : unused_) {
        lines.push_back("not used (three ports at most): " + board->Description());
    }
    return lines;
}

bool RelayPlatform::GetVersionExA(LptOsVersionInfo& info) {
    return AnswerVersion(info, [] { return false; });
}

void RelayPlatform::SetLastError(uint32_t code) {
    lastError_ = code;
}

uint32_t RelayPlatform::GetLastError() {
    return lastError_;
}

LptHandle RelayPlatform::CreateFileA(const char* name, uint32_t /*desiredAccess*/,
                                     uint32_t /*shareMode*/, uint32_t /*creationDisposition*/,
                                     uint32_t /*flagsAndAttributes*/) {
    const bool anyBoard = std::any_of(ports_.begin(), ports_.end(),
                                      [](const Port& port) { return port.Board != nullptr; });
    if (name == nullptr || std::strcmp(name, kLptDevicePath) != 0 || !anyBoard) {
        SetLastError(ENOENT);
        return kInvalidHandleValue;
    }
    ++openHandles_;
    // Each open gives the same address, so handles cannot be told apart: openHandles_ alone tells
    // whether one is still open.
    return &DeviceToken;
}

int RelayPlatform::AccessRegister(uint8_t addressByte, uint8_t& value, bool write) {
    Port& port = ports_[PortIndex(addressByte)];
    if (port.Board == nullptr) {
        // A read fills in the value besides returning the error, so a caller that goes on
        // regardless sees all bits set.
        if (!write) {
            value = kReadOfAbsentPort;
        }
        return ENODEV;
    }
    switch (LptRegisterOffset(addressByte)) {
        case kLptDataRegister:
            if (write) {
                // Latched before the board is asked: if the switch fails, Data still holds the
                // wanted bell bit for Retry to send.
                port.Data = value;
                return SwitchBell(port);
            }
            return ReadData(port, value);
        case kLptStatusRegister:
            if (write) {
                return EINVAL;  // the printer's
            }
            value = kStatusOfPresentPort;
            return 0;
        case kLptControlRegister:
            if (write) {
                port.Control = value;
            } else {
                value = port.Control;
            }
            return 0;
        default:
            return EINVAL;
    }
}

// Sends Data's bell bit, for a new write and for Retry alike. Example: after an on was taken, an
// off that fails leaves MaybeOn true and sets Unsent; when a later off is taken, both become
// false.
int RelayPlatform::SwitchBell(Port& port) {
    port.Reuse = {};  // what was read no longer holds
    const bool on = (port.Data & kBellBit) != 0;
    const int error = port.Board->SetBell(on);
    port.Unsent = error != 0;
    // A failed off may have left the relay closed: only a taken one clears the flag.
    port.MaybeOn = on || (port.MaybeOn && error != 0);
    return error;
}

void RelayPlatform::Retry() {
    using Clock = std::chrono::steady_clock;
    for (Port& port : ports_) {
        const auto start = Clock::now();
        // NextRetry holds back only these repeats. A write through AccessRegister goes to the
        // board at once.
        if (port.Board == nullptr || !port.Unsent || start < port.NextRetry) {
            continue;
        }
        const int error = SwitchBell(port);
        const auto now = Clock::now();
        // A board that is away fails at once; one that holds the caller is given a rest.
        if (error != 0 && now - start > std::chrono::milliseconds(100)) {
            // Counted from the end of the call: a failure that took 5 s rests the board for 45 s,
            // while one of 40 ms leaves NextRetry alone and is tried again at the next call.
            port.NextRetry = now + 9 * (now - start);
        }
    }
}

int RelayPlatform::ReadData(Port& port, uint8_t& value) {
    // What this run knows without the board: the latch with bit 2 replaced by MaybeOn. With Data
    // 0x03 after an off that failed, MaybeOn is still true and the value is 0x07.
    value = static_cast<uint8_t>((port.Data & ~kBellBit) | (port.MaybeOn ? kBellBit : 0));
    if (!port.Board->CanReadBack()) {
        return 0;
    }
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    // Inside the reuse time the stored answer serves again, a stored error included. SwitchBell
    // resets Reuse, so the first read after a switch asks the board.
    if (start >= port.Reuse) {
        port.ReadError = port.Board->ReadBell(port.ReadOn);
        const auto now = Clock::now();
        const auto took = now - start;
        // Also counted from the end of the call: normally 250 ms, but a failed read that took 200
        // ms is not repeated for 1.8 s.
        port.Reuse = now + (port.ReadError != 0 && took > std::chrono::milliseconds(100)
                                ? 9 * took
                                : Clock::duration(std::chrono::milliseconds(250)));
    }
    // The board may add an on (switched from outside), never take one away.
    if (port.ReadError == 0 && port.ReadOn) {
        value |= kBellBit;
    }
    // Even with an error, value holds the latch and MaybeOn from above.
    return port.ReadError;
}

bool RelayPlatform::DeviceIoControl(LptHandle device, uint32_t controlCode, void* inBuffer,
                                    uint32_t inSize, void* outBuffer, uint32_t outSize,
                                    uint32_t* bytesReturned) {
    // The token's address stays the same after a close, so the count is what refuses a handle once
    // all opens are closed.
    if (device != &DeviceToken || openHandles_ == 0) {
        SetLastError(EBADF);
        return false;
    }
    return TransferPairs(controlCode, inBuffer, inSize, outBuffer, outSize, bytesReturned,
                         [this](uint8_t addressByte, uint8_t& data, bool write) {
                             return AccessRegister(addressByte, data, write);
                         });
}

bool RelayPlatform::CloseHandle(LptHandle handle) {
    // Refusing a close without an open keeps openHandles_ from falling below zero.
    if (handle != &DeviceToken || openHandles_ == 0) {
        SetLastError(EBADF);
        return false;
    }
    --openHandles_;
    return true;
}

std::string RelayPlatform::ModuleFileName() {
    return std::string();
}

void RelayPlatform::PortOut(uint16_t /*address*/, uint8_t /*value*/) {}

uint8_t RelayPlatform::PortIn(uint16_t /*address*/) {
    return kReadOfAbsentPort;
}
