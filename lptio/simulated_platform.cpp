#include "simulated_platform.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <utility>
#include <vector>

#include "lpt_constants.h"

namespace {

// Windows error codes the simulated system answers with.
constexpr uint32_t kErrorInvalidFunction = 1;
constexpr uint32_t kErrorFileNotFound = 2;
constexpr uint32_t kErrorInvalidHandle = 6;
constexpr uint32_t kErrorInvalidParameter = 87;
constexpr uint32_t kErrorModNotFound = 126;
constexpr uint32_t kErrorProcNotFound = 127;
constexpr uint32_t kErrorServiceDoesNotExist = 1060;
constexpr uint32_t kErrorServiceExists = 1073;

// Distinct addresses that stand for the handles of the simulated system.
char DeviceToken;
char ModuleToken;
char ManagerToken;
char ServiceToken;

// The entry points GetProcAddress hands out. Each body differs so that no linker folds two
// of them into one address.
volatile int EntryMark;
void EntryOpenSCManagerA() {
    EntryMark = 1;
}
void EntryCloseServiceHandle() {
    EntryMark = 2;
}
void EntryCreateServiceA() {
    EntryMark = 3;
}
void EntryStartServiceA() {
    EntryMark = 4;
}
void EntryOpenServiceA() {
    EntryMark = 5;
}
void EntryDeleteService() {
    EntryMark = 6;
}

struct Entry {
    const char* Name;
    LptProc Proc;
};
const Entry kEntries[] = {
    {"OpenSCManagerA", &EntryOpenSCManagerA}, {"CloseServiceHandle", &EntryCloseServiceHandle},
    {"CreateServiceA", &EntryCreateServiceA}, {"StartServiceA", &EntryStartServiceA},
    {"OpenServiceA", &EntryOpenServiceA},     {"DeleteService", &EntryDeleteService},
};

std::string Hex(uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

std::string Text(const char* text) {
    return text == nullptr ? "null" : text;
}

bool SameNameIgnoringCase(const char* a, const char* b) {
    if (a == nullptr || b == nullptr) {
        return false;
    }
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        if (std::toupper(static_cast<unsigned char>(*a)) !=
            std::toupper(static_cast<unsigned char>(*b))) {
            return false;
        }
    }
    return *a == *b;
}

int PortIndex(uint16_t base) {
    for (int i = 0; i < 3; ++i) {
        if (kLptPorts[i].Base == base) {
            return i;
        }
    }
    throw std::invalid_argument("SimulatedPlatform: no port at base " + Hex(base));
}

}  // namespace

std::string SimulatedPlatform::EntryName(LptProc entry) {
    if (entry == nullptr) {
        return "null";
    }
    for (const Entry& e : kEntries) {
        if (e.Proc == entry) {
            return e.Name;
        }
    }
    return "unknown";
}

std::string SimulatedPlatform::HandleName(const void* handle) {
    if (handle == &DeviceToken) {
        return "device";
    }
    if (handle == &ModuleToken) {
        return "advapi32";
    }
    if (handle == &ManagerToken) {
        return "manager";
    }
    if (handle == &ServiceToken) {
        return "service";
    }
    return handle == nullptr ? "null" : "unknown";
}

SimulatedPlatform::SimulatedPlatform() = default;

void SimulatedPlatform::SetDriverService(bool registered, bool running) {
    serviceRegistered_ = registered;
    driverRunning_ = running;
}

SimulatedPlatform::Port& SimulatedPlatform::PortAt(uint16_t base) {
    return ports_[PortIndex(base)];
}

const SimulatedPlatform::Port& SimulatedPlatform::PortAt(uint16_t base) const {
    return ports_[PortIndex(base)];
}

void SimulatedPlatform::SetPortPresent(uint16_t base, uint8_t data, uint8_t status,
                                       uint8_t control) {
    Port& port = PortAt(base);
    port.Present = true;
    port.Registers = {data, status, control};
}

void SimulatedPlatform::SetPortAbsent(uint16_t base) {
    SetPortPresent(base, 0xFF, 0xFF, 0xFF);
    PortAt(base).Present = false;
}

uint8_t SimulatedPlatform::DataRegister(uint16_t base) const {
    return PortAt(base).Registers[0];
}

void SimulatedPlatform::SetDataRegister(uint16_t base, uint8_t value) {
    PortAt(base).Registers[0] = value;
}

void SimulatedPlatform::SetDataChangeListener(
    std::function<void(uint16_t base, uint8_t oldValue, uint8_t newValue)> listener) {
    dataChangeListener_ = std::move(listener);
}

bool SimulatedPlatform::CheckEntry(LptProc entry, const char* expected) {
    if (EntryName(entry) == expected) {
        return true;
    }
    lastError_ = kErrorInvalidParameter;
    return false;
}

bool SimulatedPlatform::GetVersionExA(LptOsVersionInfo& info) {
    if (info.OSVersionInfoSize != kLptOsVersionInfoSize) {
        lastError_ = kErrorInvalidParameter;
        return false;
    }
    info.MajorVersion = 5;
    info.MinorVersion = 1;
    info.BuildNumber = 2600;
    info.PlatformId = kLptPlatformWin32NT;
    return true;
}

void SimulatedPlatform::SetLastError(uint32_t code) {
    lastError_ = code;
}

uint32_t SimulatedPlatform::GetLastError() {
    return lastError_;
}

LptHandle SimulatedPlatform::CreateFileA(const char* name, uint32_t /*desiredAccess*/,
                                         uint32_t /*shareMode*/, uint32_t /*creationDisposition*/,
                                         uint32_t /*flagsAndAttributes*/) {
    if (name == nullptr || std::strcmp(name, kLptDevicePath) != 0) {
        lastError_ = kErrorFileNotFound;
        return kInvalidHandleValue;
    }
    if (!driverRunning_) {
        lastError_ = kErrorFileNotFound;
        return kInvalidHandleValue;
    }
    deviceOpen_ = true;
    return &DeviceToken;
}

bool SimulatedPlatform::DeviceIoControl(LptHandle device, uint32_t controlCode, void* inBuffer,
                                        uint32_t inSize, void* outBuffer, uint32_t outSize,
                                        uint32_t* bytesReturned) {
    if (device != &DeviceToken || !deviceOpen_) {
        lastError_ = kErrorInvalidHandle;
        return false;
    }
    const bool write = controlCode == kLptWriteControlCode;
    if (!write && controlCode != kLptReadControlCode) {
        lastError_ = kErrorInvalidFunction;
        return false;
    }
    if (inBuffer == nullptr || inSize % 2 != 0 || (!write && outSize < inSize) ||
        (!write && outBuffer == nullptr)) {
        lastError_ = kErrorInvalidParameter;
        return false;
    }
    // Buffered method: the driver works on a copy of the input and hands back a copy.
    std::vector<uint8_t> pairs(static_cast<const uint8_t*>(inBuffer),
                               static_cast<const uint8_t*>(inBuffer) + inSize);
    uint32_t failure = 0;
    for (size_t i = 0; i < pairs.size(); i += 2) {
        const uint16_t address = LptIoAddress(pairs[i]);
        const uint32_t error = DriverAccessError(address);
        if (error != 0) {
            if (failure == 0) {
                failure = error;
            }
            continue;
        }
        if (write) {
            WriteRegister(address, pairs[i + 1], false);
        } else {
            pairs[i + 1] = ReadRegister(address, false);
        }
    }
    if (!write) {
        std::copy(pairs.begin(), pairs.end(), static_cast<uint8_t*>(outBuffer));
    }
    if (bytesReturned != nullptr) {
        *bytesReturned = write ? 0 : inSize;
    }
    if (failure != 0) {
        lastError_ = failure;
        return false;
    }
    return true;
}

bool SimulatedPlatform::CloseHandle(LptHandle handle) {
    if (handle != &DeviceToken || !deviceOpen_) {
        lastError_ = kErrorInvalidHandle;
        return false;
    }
    deviceOpen_ = false;
    return true;
}

LptModule SimulatedPlatform::LoadLibraryA(const char* fileName) {
    if (!SameNameIgnoringCase(fileName, kLptServiceLibrary)) {
        lastError_ = kErrorModNotFound;
        return nullptr;
    }
    ++libraryLoads_;
    return &ModuleToken;
}

LptProc SimulatedPlatform::GetProcAddress(LptModule module, const char* procName) {
    if (module == &ModuleToken && libraryLoads_ > 0 && procName != nullptr) {
        for (const Entry& e : kEntries) {
            if (std::strcmp(e.Name, procName) == 0) {
                return e.Proc;
            }
        }
    }
    lastError_ = kErrorProcNotFound;
    return nullptr;
}

bool SimulatedPlatform::FreeLibrary(LptModule module) {
    if (module != &ModuleToken || libraryLoads_ == 0) {
        lastError_ = kErrorInvalidHandle;
        return false;
    }
    --libraryLoads_;
    return true;
}

bool SimulatedPlatform::IsOpenHandle(LptScHandle handle) const {
    return (handle == &ManagerToken && managerHandles_ > 0) ||
           (handle == &ServiceToken && serviceHandles_ > 0);
}

LptScHandle SimulatedPlatform::OpenSCManagerA(LptProc entry, const char* /*machineName*/,
                                              const char* /*databaseName*/,
                                              uint32_t /*desiredAccess*/) {
    if (!CheckEntry(entry, "OpenSCManagerA")) {
        return nullptr;
    }
    ++managerHandles_;
    return &ManagerToken;
}

LptScHandle SimulatedPlatform::CreateServiceA(
    LptProc entry, LptScHandle manager, const char* /*serviceName*/, const char* /*displayName*/,
    uint32_t /*desiredAccess*/, uint32_t /*serviceType*/, uint32_t /*startType*/,
    uint32_t /*errorControl*/, const char* /*binaryPathName*/, const char* /*loadOrderGroup*/,
    uint32_t* /*tagId*/, const char* /*dependencies*/, const char* /*serviceStartName*/,
    const char* /*password*/) {
    if (!CheckEntry(entry, "CreateServiceA")) {
        return nullptr;
    }
    if (manager != &ManagerToken || !IsOpenHandle(manager)) {
        lastError_ = kErrorInvalidHandle;
        return nullptr;
    }
    if (serviceRegistered_) {
        lastError_ = kErrorServiceExists;
        return nullptr;
    }
    serviceRegistered_ = true;
    ++serviceHandles_;
    return &ServiceToken;
}

LptScHandle SimulatedPlatform::OpenServiceA(LptProc entry, LptScHandle manager,
                                            const char* serviceName, uint32_t /*desiredAccess*/) {
    if (!CheckEntry(entry, "OpenServiceA")) {
        return nullptr;
    }
    if (manager != &ManagerToken || !IsOpenHandle(manager)) {
        lastError_ = kErrorInvalidHandle;
        return nullptr;
    }
    if (!serviceRegistered_ || Text(serviceName) != kLptServiceName) {
        lastError_ = kErrorServiceDoesNotExist;
        return nullptr;
    }
    ++serviceHandles_;
    return &ServiceToken;
}

bool SimulatedPlatform::StartServiceA(LptProc entry, LptScHandle service, uint32_t /*argCount*/,
                                      const char** /*argVector*/) {
    if (!CheckEntry(entry, "StartServiceA")) {
        return false;
    }
    if (service != &ServiceToken || !IsOpenHandle(service)) {
        lastError_ = kErrorInvalidHandle;
        return false;
    }
    driverRunning_ = true;
    return true;
}

bool SimulatedPlatform::DeleteService(LptProc entry, LptScHandle service) {
    if (!CheckEntry(entry, "DeleteService")) {
        return false;
    }
    if (service != &ServiceToken || !IsOpenHandle(service)) {
        lastError_ = kErrorInvalidHandle;
        return false;
    }
    serviceRegistered_ = false;
    return true;
}

bool SimulatedPlatform::CloseServiceHandle(LptProc entry, LptScHandle handle) {
    if (!CheckEntry(entry, "CloseServiceHandle")) {
        return false;
    }
    if (!IsOpenHandle(handle)) {
        lastError_ = kErrorInvalidHandle;
        return false;
    }
    --(handle == &ManagerToken ? managerHandles_ : serviceHandles_);
    return true;
}

std::string SimulatedPlatform::ModuleFileName() {
    return "C:\\Zvonar\\zvonar.exe";
}

void SimulatedPlatform::PortOut(uint16_t address, uint8_t value) {
    WriteRegister(address, value, true);
}

uint8_t SimulatedPlatform::PortIn(uint16_t address) {
    return ReadRegister(address, true);
}

SimulatedPlatform::Port* SimulatedPlatform::PortOfAddress(uint16_t address, uint8_t& offset) {
    for (int i = 0; i < 3; ++i) {
        if (address >= kLptPorts[i].Base && address < kLptPorts[i].Base + 8) {
            offset = static_cast<uint8_t>(address - kLptPorts[i].Base);
            return &ports_[i];
        }
    }
    return nullptr;
}

uint8_t SimulatedPlatform::ReadRegister(uint16_t address, bool /*direct*/) {
    uint8_t offset = 0;
    const Port* port = PortOfAddress(address, offset);
    if (port != nullptr && port->Present && offset < 3) {
        return port->Registers[offset];
    }
    return 0xFF;
}

void SimulatedPlatform::WriteRegister(uint16_t address, uint8_t value, bool /*direct*/) {
    uint8_t offset = 0;
    Port* port = PortOfAddress(address, offset);
    // The status register is the printer's; writes to it, like writes to an absent port
    // or above the control register, go nowhere.
    if (port == nullptr || !port->Present || offset == kLptStatusRegister || offset > 2) {
        return;
    }
    const uint8_t old = port->Registers[offset];
    port->Registers[offset] = value;
    if (offset == kLptDataRegister && old != value && dataChangeListener_) {
        dataChangeListener_(static_cast<uint16_t>(address), old, value);
    }
}

uint32_t SimulatedPlatform::DriverAccessError(uint16_t /*address*/) {
    return 0;
}
