#include "linux_platform.h"

#include <linux/ppdev.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "linux_real_system_calls.h"
#include "lpt_constants.h"

namespace {

// Each thread has its own code, as on Windows: a transfer sets it, calls the driver and
// reads it without another thread getting in between.
thread_local uint32_t tLastError = 0;

constexpr uint16_t kPortSpan = 3;  // data, status, control

// How long opening the device may wait for the ports, in all, and how often it looks.
constexpr int64_t kClaimBoundMs = 100;
constexpr int64_t kClaimPollMs = 10;

int PortIndex(uint16_t base) {
    for (int i = 0; i < 3; ++i) {
        if (kLptPorts[i].Base == base) {
            return i;
        }
    }
    return -1;
}

// "parport12" -> 12; -1 for any other name.
int ParportNumber(const std::string& name) {
    static const std::string prefix = "parport";
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) {
        return -1;
    }
    const std::string digits = name.substr(prefix.size());
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return -1;
    }
    return std::atoi(digits.c_str());
}

}  // namespace

LinuxPlatform::LinuxPlatform(LinuxSystemCalls& calls, std::string root)
    : calls_(calls), root_(std::move(root)) {}

LinuxPlatform::LinuxPlatform() : LinuxPlatform(LinuxRealSystemCalls::Instance()) {}

LinuxPlatform::~LinuxPlatform() {
    for (const auto& device : devices_) {
        CloseDevice(*device);
    }
}

bool LinuxPlatform::GetVersionExA(LptOsVersionInfo& info) {
    // A process that may do port I/O itself is what the 9x family was; any other is NT.
    return AnswerVersion(info, [this] {
        // ioperm is granted to the calling thread only (and to its later children); the
        // connection runs on one thread.
        if (!iopermTried_) {
            iopermTried_ = true;
            iopermGranted_ = true;
            for (const LptPort& port : kLptPorts) {
                if (calls_.Ioperm(port.Base, kPortSpan) != 0) {
                    iopermGranted_ = false;
                }
            }
        }
        return iopermGranted_;
    });
}

void LinuxPlatform::SetLastError(uint32_t code) {
    tLastError = code;
}

uint32_t LinuxPlatform::GetLastError() {
    return tLastError;
}

std::array<std::string, 3> LinuxPlatform::PortNames() {
    // Map by base address: parport_pc numbers the ports in no fixed order.
    const std::string folder = root_ + "/proc/sys/dev/parport";
    std::vector<std::pair<int, std::string>> parports;
    for (const std::string& name : calls_.ListDirectory(folder)) {
        const int number = ParportNumber(name);
        if (number >= 0) {
            parports.emplace_back(number, name);
        }
    }
    std::sort(parports.begin(), parports.end());

    std::array<std::string, 3> names;
    for (const auto& parport : parports) {
        // "base ecr" in decimal, such as "888\t1914"
        std::string text;
        if (!calls_.ReadTextFile(folder + "/" + parport.second + "/base-addr", text)) {
            continue;
        }
        char* end = nullptr;
        const unsigned long base = std::strtoul(text.c_str(), &end, 10);
        if (end == text.c_str() || base > 0xFFFF) {
            continue;
        }
        const int index = PortIndex(static_cast<uint16_t>(base));
        if (index >= 0 && names[index].empty()) {
            names[index] = parport.second;
        }
    }
    return names;
}

std::array<std::string, 3> LinuxPlatform::PortNodes() {
    std::array<std::string, 3> nodes;
    const auto names = PortNames();
    for (int i = 0; i < 3; ++i) {
        if (!names[i].empty()) {
            nodes[i] = root_ + "/dev/" + names[i];
        }
    }
    return nodes;
}

// A claim of a held port would sleep, and stall the holder's transfers with it (see
// LinuxRealSystemCalls::Claim), so a port is claimed only once procfs names no holder, looked for
// until the deadline; the claim itself ends at the deadline too, for a holder that came in
// between. A port found free is claimed even after an earlier port spent the time.
int LinuxPlatform::ClaimPort(int fd, const std::string& name, int64_t deadline) {
    const std::string active = root_ + "/proc/sys/dev/parport/" + name + "/devices/active";
    for (;;) {
        std::string holder;
        if (!calls_.ReadTextFile(active, holder)) {
            break;
        }
        holder.erase(holder.find_last_not_of(" \t\n") + 1);
        if (holder.empty() || holder == "none") {
            break;
        }
        const int64_t now = calls_.MonotonicMs();
        if (now >= deadline) {
            return ETIMEDOUT;
        }
        calls_.SleepMs(static_cast<int>(std::min<int64_t>(kClaimPollMs, deadline - now)));
    }
    const int64_t left = std::max<int64_t>(deadline - calls_.MonotonicMs(), kClaimPollMs);
    const int claimed = calls_.Claim(fd, static_cast<int>(left));
    return claimed < 0 ? -claimed : 0;
}

LptHandle LinuxPlatform::CreateFileA(const char* name, uint32_t /*desiredAccess*/,
                                     uint32_t /*shareMode*/, uint32_t /*creationDisposition*/,
                                     uint32_t /*flagsAndAttributes*/) {
    if (name == nullptr || std::strcmp(name, kLptDevicePath) != 0) {
        SetLastError(ENOENT);
        return kInvalidHandleValue;
    }
    auto device = std::make_unique<Device>();
    bool opened = false;
    // The open's errno when no port opens; a refusal or a busy port tells more than a
    // missing node does.
    int error = ENOENT;
    const auto names = PortNames();
    const int64_t deadline = calls_.MonotonicMs() + kClaimBoundMs;
    for (int i = 0; i < 3; ++i) {
        if (names[i].empty()) {
            continue;
        }
        const int fd = calls_.Open(root_ + "/dev/" + names[i]);
        if (fd < 0) {
            if (error == ENOENT) {
                error = -fd;
            }
            continue;
        }
        // Shared with other users of the port, never PPEXCL.
        const int claimed = ClaimPort(fd, names[i], deadline);
        if (claimed != 0) {
            if (error == ENOENT) {
                error = claimed;
            }
            calls_.Close(fd);
            continue;
        }
        device->Fds[i] = fd;
        opened = true;
    }
    if (!opened) {
        SetLastError(static_cast<uint32_t>(error));
        return kInvalidHandleValue;
    }
    devices_.push_back(std::move(device));
    return devices_.back().get();
}

LinuxPlatform::Device* LinuxPlatform::FindDevice(LptHandle handle) {
    for (const auto& device : devices_) {
        if (device.get() == handle) {
            return device.get();
        }
    }
    return nullptr;
}

int LinuxPlatform::AccessRegister(const Device& device, uint8_t addressByte, uint8_t& data,
                                  bool write) {
    const int fd = device.Fds[PortIndex(LptPortBase(addressByte))];
    if (fd < 0) {
        return ENODEV;
    }
    unsigned long request = 0;
    switch (LptRegisterOffset(addressByte)) {
        case kLptDataRegister:
            request = write ? PPWDATA : PPRDATA;
            break;
        case kLptStatusRegister:
            if (write) {
                return EINVAL;  // the status register is the printer's
            }
            request = PPRSTATUS;
            break;
        case kLptControlRegister:
            // A read gives the kernel's copy of the control register, that is the last
            // value written through the kernel, not the register itself.
            request = write ? PPWCONTROL : PPRCONTROL;
            break;
        default:
            return EINVAL;  // the EPP and ECP registers are beyond ppdev's reach
    }
    unsigned char value = data;
    const int result = calls_.Ioctl(fd, request, &value);
    if (result < 0) {
        return -result;
    }
    if (!write) {
        data = value;
    }
    return 0;
}

bool LinuxPlatform::DeviceIoControl(LptHandle handle, uint32_t controlCode, void* inBuffer,
                                    uint32_t inSize, void* outBuffer, uint32_t outSize,
                                    uint32_t* bytesReturned) {
    Device* device = FindDevice(handle);
    if (device == nullptr) {
        SetLastError(EBADF);
        return false;
    }
    return TransferPairs(controlCode, inBuffer, inSize, outBuffer, outSize, bytesReturned,
                         [this, device](uint8_t addressByte, uint8_t& data, bool write) {
                             return AccessRegister(*device, addressByte, data, write);
                         });
}

void LinuxPlatform::CloseDevice(Device& device) {
    for (int& fd : device.Fds) {
        if (fd >= 0) {
            calls_.Ioctl(fd, PPRELEASE, nullptr);
            calls_.Close(fd);
            fd = -1;
        }
    }
}

bool LinuxPlatform::CloseHandle(LptHandle handle) {
    const auto it = std::find_if(devices_.begin(), devices_.end(),
                                 [handle](const auto& device) { return device.get() == handle; });
    if (it == devices_.end()) {
        SetLastError(EBADF);
        return false;
    }
    CloseDevice(**it);
    devices_.erase(it);
    return true;
}

std::string LinuxPlatform::ModuleFileName() {
    return calls_.ExecutablePath();
}

bool LinuxPlatform::DirectAccessGranted(uint16_t address) const {
    if (!iopermGranted_) {
        return false;
    }
    for (const LptPort& port : kLptPorts) {
        if (address >= port.Base && address < port.Base + kPortSpan) {
            return true;
        }
    }
    return false;
}

// An address outside the granted ranges would kill the process with SIGSEGV; it reads as
// no port instead.
void LinuxPlatform::PortOut(uint16_t address, uint8_t value) {
    if (DirectAccessGranted(address)) {
        calls_.Outb(address, value);
    }
}

uint8_t LinuxPlatform::PortIn(uint16_t address) {
    return DirectAccessGranted(address) ? calls_.Inb(address) : 0xFF;
}

LptPlatform& DefaultLptPlatform() {
    static LinuxPlatform platform;
    return platform;
}
