#include "simulated_platform.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "lpt_constants.h"

namespace {

// Windows error codes the simulated system answers with.
constexpr uint32_t kErrorInvalidFunction = 1;
constexpr uint32_t kErrorFileNotFound = 2;
constexpr uint32_t kErrorAccessDenied = 5;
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

std::string Pointer(const void* pointer) {
    return pointer == nullptr ? "null" : "pointer";
}

std::string EntryName(LptProc entry) {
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

std::string HandleName(const void* handle) {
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

SimulatedPlatform::SimulatedPlatform() = default;

void SimulatedPlatform::SetFamily(bool nt) {
    FNT = nt;
}

void SimulatedPlatform::SetDeviceAtFirstOpen(bool present) {
    FDeviceAtFirstOpen = present;
}

void SimulatedPlatform::SetDeviceAtSecondOpen(bool present, uint32_t errorCode) {
    FDeviceAtSecondOpen = present;
    FSecondOpenError = errorCode;
}

void SimulatedPlatform::SetAdvApiLoadable(bool loadable) {
    FAdvApiLoadable = loadable;
}

void SimulatedPlatform::SetServiceManagerRefused(bool refused) {
    FServiceManagerRefused = refused;
}

void SimulatedPlatform::SetServiceRegistered(bool registered) {
    FServiceRegistered = registered;
}

void SimulatedPlatform::SetServiceCreateFails(bool fails) {
    FServiceCreateFails = fails;
}

void SimulatedPlatform::SetStartFails(bool fails, uint32_t errorCode) {
    FStartFails = fails;
    FStartError = errorCode;
}

void SimulatedPlatform::SetModuleFileName(std::string fileName) {
    FModuleFileName = std::move(fileName);
}

SimulatedPlatform::Port& SimulatedPlatform::PortAt(uint16_t base) {
    return FPorts[PortIndex(base)];
}

const SimulatedPlatform::Port& SimulatedPlatform::PortAt(uint16_t base) const {
    return FPorts[PortIndex(base)];
}

void SimulatedPlatform::SetPortPresent(uint16_t base, uint8_t data, uint8_t status,
                                       uint8_t control) {
    Port& port = PortAt(base);
    port.Present = true;
    port.Registers = {data, status, control};
    for (uint16_t address = base; address < base + 8; ++address) {
        FScriptedReads.erase(address);
        FFailingRegisters.erase(address);
    }
}

void SimulatedPlatform::SetPortAbsent(uint16_t base) {
    SetPortPresent(base, 0xFF, 0xFF, 0xFF);
    PortAt(base).Present = false;
}

void SimulatedPlatform::SetRegisterRead(uint16_t address, uint8_t value) {
    FScriptedReads[address] = value;
}

void SimulatedPlatform::SetRegisterFails(uint16_t address, uint32_t errorCode) {
    FFailingRegisters[address] = errorCode;
}

uint8_t SimulatedPlatform::DataRegister(uint16_t base) const {
    return PortAt(base).Registers[0];
}

void SimulatedPlatform::SetDataRegister(uint16_t base, uint8_t value) {
    PortAt(base).Registers[0] = value;
}

void SimulatedPlatform::SetDataChangeListener(
    std::function<void(uint16_t base, uint8_t oldValue, uint8_t newValue)> listener) {
    FDataChangeListener = std::move(listener);
}

std::vector<std::string> SimulatedPlatform::CallNames() const {
    std::vector<std::string> names;
    for (const SimulatedCall& call : FCalls) {
        if (call.CallKind == SimulatedCall::Kind::System ||
            call.CallKind == SimulatedCall::Kind::DeviceControl) {
            names.push_back(call.Name);
        }
    }
    return names;
}

std::string SimulatedPlatform::RegisterAccessText(bool write, uint16_t address, uint8_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%c %03X %02X", write ? 'W' : 'R', address, value);
    return text;
}

std::vector<std::string> SimulatedPlatform::RegisterTrace() const {
    std::vector<std::string> trace;
    for (const SimulatedCall& call : FCalls) {
        if (call.CallKind == SimulatedCall::Kind::RegisterRead ||
            call.CallKind == SimulatedCall::Kind::RegisterWrite) {
            trace.push_back(RegisterAccessText(call.CallKind == SimulatedCall::Kind::RegisterWrite,
                                               call.Address, call.Value));
        }
    }
    return trace;
}

SimulatedCall& SimulatedPlatform::Record(std::string name, std::vector<std::string> arguments) {
    SimulatedCall call;
    call.Name = std::move(name);
    call.Arguments = std::move(arguments);
    if (FRecordLimit == 0) {
        FUnrecorded = std::move(call);
        return FUnrecorded;
    }
    if (FCalls.size() >= FRecordLimit) {
        FCalls.erase(FCalls.begin(),
                     FCalls.begin() + static_cast<std::ptrdiff_t>(FCalls.size() / 2));
    }
    FCalls.push_back(std::move(call));
    return FCalls.back();
}

bool SimulatedPlatform::CheckEntry(LptProc entry, const char* expected) {
    if (EntryName(entry) == expected) {
        return true;
    }
    FLastError = kErrorInvalidParameter;
    return false;
}

bool SimulatedPlatform::GetVersionExA(LptOsVersionInfo& info) {
    Record("GetVersionExA", {Hex(info.OSVersionInfoSize)});
    if (info.OSVersionInfoSize != kLptOsVersionInfoSize) {
        FLastError = kErrorInvalidParameter;
        return false;
    }
    info.MajorVersion = FNT ? 5 : 4;
    info.MinorVersion = FNT ? 1 : 10;
    info.BuildNumber = FNT ? 2600 : 2222;
    info.PlatformId = FNT ? kLptPlatformWin32NT : kLptPlatformWin32Windows;
    return true;
}

void SimulatedPlatform::SetLastError(uint32_t code) {
    Record("SetLastError", {Hex(code)});
    FLastError = code;
}

uint32_t SimulatedPlatform::GetLastError() {
    Record("GetLastError", {});
    return FLastError;
}

LptHandle SimulatedPlatform::CreateFileA(const char* name, uint32_t desiredAccess,
                                         uint32_t shareMode, uint32_t creationDisposition,
                                         uint32_t flagsAndAttributes) {
    Record("CreateFileA", {Text(name), Hex(desiredAccess), Hex(shareMode), Hex(creationDisposition),
                           Hex(flagsAndAttributes)});
    if (name == nullptr || std::strcmp(name, kLptDevicePath) != 0) {
        FLastError = kErrorFileNotFound;
        return kInvalidHandleValue;
    }
    ++FDeviceOpens;
    const bool present = FDeviceOpens == 1 ? FDeviceAtFirstOpen : FDeviceAtSecondOpen;
    if (!present) {
        FLastError = FDeviceOpens == 1 ? kErrorFileNotFound : FSecondOpenError;
        return kInvalidHandleValue;
    }
    FDeviceOpen = true;
    return &DeviceToken;
}

bool SimulatedPlatform::DeviceIoControl(LptHandle device, uint32_t controlCode, void* inBuffer,
                                        uint32_t inSize, void* outBuffer, uint32_t outSize,
                                        uint32_t* bytesReturned) {
    SimulatedCall& call =
        Record("DeviceIoControl", {HandleName(device), Hex(controlCode), Pointer(inBuffer),
                                   Hex(inSize), Pointer(outBuffer), Hex(outSize)});
    call.CallKind = SimulatedCall::Kind::DeviceControl;
    call.ControlCode = controlCode;
    call.InBuffer = inBuffer;
    call.InSize = inSize;
    call.OutBuffer = outBuffer;
    call.OutSize = outSize;

    if (device != &DeviceToken || !FDeviceOpen) {
        FLastError = kErrorInvalidHandle;
        return false;
    }
    const bool write = controlCode == kLptWriteControlCode;
    if (!write && controlCode != kLptReadControlCode) {
        FLastError = kErrorInvalidFunction;
        return false;
    }
    if (inBuffer == nullptr || inSize % 2 != 0 || (!write && outSize < inSize) ||
        (!write && outBuffer == nullptr)) {
        FLastError = kErrorInvalidParameter;
        return false;
    }
    // Buffered method: the driver works on a copy of the input and hands back a copy.
    std::vector<uint8_t> pairs(static_cast<const uint8_t*>(inBuffer),
                               static_cast<const uint8_t*>(inBuffer) + inSize);
    uint32_t failure = 0;
    for (size_t i = 0; i < pairs.size(); i += 2) {
        const uint16_t address = LptIoAddress(pairs[i]);
        const auto failing = FFailingRegisters.find(address);
        if (failing != FFailingRegisters.end()) {
            if (failure == 0) {
                failure = failing->second;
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
        FLastError = failure;
        return false;
    }
    return true;
}

bool SimulatedPlatform::CloseHandle(LptHandle handle) {
    Record("CloseHandle", {HandleName(handle)});
    if (handle != &DeviceToken || !FDeviceOpen) {
        FLastError = kErrorInvalidHandle;
        return false;
    }
    FDeviceOpen = false;
    return true;
}

LptModule SimulatedPlatform::LoadLibraryA(const char* fileName) {
    Record("LoadLibraryA", {Text(fileName)});
    if (!FAdvApiLoadable || !SameNameIgnoringCase(fileName, kLptServiceLibrary)) {
        FLastError = kErrorModNotFound;
        return nullptr;
    }
    ++FLibraryLoads;
    return &ModuleToken;
}

LptProc SimulatedPlatform::GetProcAddress(LptModule module, const char* procName) {
    Record("GetProcAddress", {HandleName(module), Text(procName)});
    if (module == &ModuleToken && FLibraryLoads > 0 && procName != nullptr) {
        for (const Entry& e : kEntries) {
            if (std::strcmp(e.Name, procName) == 0) {
                return e.Proc;
            }
        }
    }
    FLastError = kErrorProcNotFound;
    return nullptr;
}

bool SimulatedPlatform::FreeLibrary(LptModule module) {
    Record("FreeLibrary", {HandleName(module)});
    if (module != &ModuleToken || FLibraryLoads == 0) {
        FLastError = kErrorInvalidHandle;
        return false;
    }
    --FLibraryLoads;
    return true;
}

bool SimulatedPlatform::IsOpenHandle(LptScHandle handle) const {
    return (handle == &ManagerToken && FManagerHandles > 0) ||
           (handle == &ServiceToken && FServiceHandles > 0);
}

LptScHandle SimulatedPlatform::OpenSCManagerA(LptProc entry, const char* machineName,
                                              const char* databaseName, uint32_t desiredAccess) {
    Record("OpenSCManagerA",
           {EntryName(entry), Text(machineName), Text(databaseName), Hex(desiredAccess)});
    if (!CheckEntry(entry, "OpenSCManagerA")) {
        return nullptr;
    }
    if (FServiceManagerRefused) {
        FLastError = kErrorAccessDenied;
        return nullptr;
    }
    ++FManagerHandles;
    return &ManagerToken;
}

LptScHandle SimulatedPlatform::CreateServiceA(
    LptProc entry, LptScHandle manager, const char* serviceName, const char* displayName,
    uint32_t desiredAccess, uint32_t serviceType, uint32_t startType, uint32_t errorControl,
    const char* binaryPathName, const char* loadOrderGroup, uint32_t* tagId,
    const char* dependencies, const char* serviceStartName, const char* password) {
    Record("CreateServiceA",
           {EntryName(entry), HandleName(manager), Text(serviceName), Text(displayName),
            Hex(desiredAccess), Hex(serviceType), Hex(startType), Hex(errorControl),
            Text(binaryPathName), Text(loadOrderGroup), Pointer(tagId), Text(dependencies),
            Text(serviceStartName), Text(password)});
    if (!CheckEntry(entry, "CreateServiceA")) {
        return nullptr;
    }
    if (manager != &ManagerToken || !IsOpenHandle(manager)) {
        FLastError = kErrorInvalidHandle;
        return nullptr;
    }
    if (FServiceRegistered) {
        FLastError = kErrorServiceExists;
        return nullptr;
    }
    if (FServiceCreateFails) {
        FLastError = kErrorAccessDenied;
        return nullptr;
    }
    FServiceRegistered = true;
    ++FServiceHandles;
    return &ServiceToken;
}

LptScHandle SimulatedPlatform::OpenServiceA(LptProc entry, LptScHandle manager,
                                            const char* serviceName, uint32_t desiredAccess) {
    Record("OpenServiceA",
           {EntryName(entry), HandleName(manager), Text(serviceName), Hex(desiredAccess)});
    if (!CheckEntry(entry, "OpenServiceA")) {
        return nullptr;
    }
    if (manager != &ManagerToken || !IsOpenHandle(manager)) {
        FLastError = kErrorInvalidHandle;
        return nullptr;
    }
    if (!FServiceRegistered || Text(serviceName) != kLptServiceName) {
        FLastError = kErrorServiceDoesNotExist;
        return nullptr;
    }
    ++FServiceHandles;
    return &ServiceToken;
}

bool SimulatedPlatform::StartServiceA(LptProc entry, LptScHandle service, uint32_t argCount,
                                      const char** argVector) {
    Record("StartServiceA", {EntryName(entry), HandleName(service), Hex(argCount),
                             argVector == nullptr ? "null" : Text(argVector[0])});
    if (!CheckEntry(entry, "StartServiceA")) {
        return false;
    }
    if (service != &ServiceToken || !IsOpenHandle(service)) {
        FLastError = kErrorInvalidHandle;
        return false;
    }
    if (FStartFails) {
        FLastError = FStartError;
        return false;
    }
    return true;
}

bool SimulatedPlatform::DeleteService(LptProc entry, LptScHandle service) {
    Record("DeleteService", {EntryName(entry), HandleName(service)});
    if (!CheckEntry(entry, "DeleteService")) {
        return false;
    }
    if (service != &ServiceToken || !IsOpenHandle(service)) {
        FLastError = kErrorInvalidHandle;
        return false;
    }
    FServiceRegistered = false;
    return true;
}

bool SimulatedPlatform::CloseServiceHandle(LptProc entry, LptScHandle handle) {
    Record("CloseServiceHandle", {EntryName(entry), HandleName(handle)});
    if (!CheckEntry(entry, "CloseServiceHandle")) {
        return false;
    }
    if (!IsOpenHandle(handle)) {
        FLastError = kErrorInvalidHandle;
        return false;
    }
    --(handle == &ManagerToken ? FManagerHandles : FServiceHandles);
    return true;
}

std::string SimulatedPlatform::ModuleFileName() {
    Record("ModuleFileName", {});
    return FModuleFileName;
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
            return &FPorts[i];
        }
    }
    return nullptr;
}

uint8_t SimulatedPlatform::ReadRegister(uint16_t address, bool direct) {
    uint8_t offset = 0;
    const Port* port = PortOfAddress(address, offset);
    uint8_t value = 0xFF;
    const auto scripted = FScriptedReads.find(address);
    if (scripted != FScriptedReads.end()) {
        value = scripted->second;
    } else if (port != nullptr && port->Present && offset < 3) {
        value = port->Registers[offset];
    }
    SimulatedCall& call = Record(direct ? "PortIn" : "driver", {Hex(address), Hex(value)});
    call.CallKind = SimulatedCall::Kind::RegisterRead;
    call.Address = address;
    call.Value = value;
    return value;
}

void SimulatedPlatform::WriteRegister(uint16_t address, uint8_t value, bool direct) {
    SimulatedCall& call = Record(direct ? "PortOut" : "driver", {Hex(address), Hex(value)});
    call.CallKind = SimulatedCall::Kind::RegisterWrite;
    call.Address = address;
    call.Value = value;

    uint8_t offset = 0;
    Port* port = PortOfAddress(address, offset);
    // The status register is the printer's; writes to it, like writes to an absent port
    // or above the control register, go nowhere.
    if (port == nullptr || !port->Present || offset == kLptStatusRegister || offset > 2) {
        return;
    }
    const uint8_t old = port->Registers[offset];
    port->Registers[offset] = value;
    if (offset == kLptDataRegister && old != value && FDataChangeListener) {
        FDataChangeListener(static_cast<uint16_t>(address), old, value);
    }
}
