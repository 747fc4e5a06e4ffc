/*
 * Puts a recording and scripting layer over SimulatedPlatform. Each platform call is written to
 * calls_ and then either gets the failure the test has scripted or goes on to the simulated
 * machine. Register accesses join the same record, marked by kind, so CallNames and RegisterTrace
 * can each pick out their part in call order. The setters only change what later calls answer, so
 * a test sets the script before running the code under test.
 */
#include "scripted_platform.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "lpt_constants.h"

namespace {

// The record keeps at most about this many calls, dropping the oldest half when full, so a
// long test does not grow without bound.
constexpr std::size_t kRecordLimit = 100'000;

// Windows error codes the script answers with.
constexpr uint32_t kErrorFileNotFound = 2;
constexpr uint32_t kErrorAccessDenied = 5;
constexpr uint32_t kErrorModNotFound = 126;

// The cast matches %llX wherever uint64_t is another type. The longest result, 0x and 16 digits,
// fits the buffer; there is no padding, so 5 gives 0x5.
std::string Hex(uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

// A null pointer cannot be passed to std::string, so it is recorded as a word.
std::string Text(const char* text) {
    return text == nullptr ? "null" : text;
}

// Addresses differ from run to run, so only whether the pointer was null is recorded, which keeps
// expected arguments stable.
std::string Pointer(const void* pointer) {
    return pointer == nullptr ? "null" : "pointer";
}

}  // namespace

void ScriptedPlatform::SetFamily(bool nt) {
    nt_ = nt;
}

void ScriptedPlatform::SetDeviceAtFirstOpen(bool present) {
    deviceAtFirstOpen_ = present;
}

// This setting serves the second open of the device and all later ones. The error code matters
// only when the device is absent.
void ScriptedPlatform::SetDeviceAtSecondOpen(bool present, uint32_t errorCode) {
    deviceAtSecondOpen_ = present;
    secondOpenError_ = errorCode;
}

void ScriptedPlatform::SetAdvApiLoadable(bool loadable) {
    advApiLoadable_ = loadable;
}

void ScriptedPlatform::SetServiceManagerRefused(bool refused) {
    serviceManagerRefused_ = refused;
}

void ScriptedPlatform::SetServiceRegistered(bool registered) {
    // The device's presence is the script's: the driver itself always runs.
    SetDriverService(registered, true);
}

void ScriptedPlatform::SetServiceCreateFails(bool fails) {
    serviceCreateFails_ = fails;
}

void ScriptedPlatform::SetStartFails(bool fails, uint32_t errorCode) {
    startFails_ = fails;
    startError_ = errorCode;
}

void ScriptedPlatform::SetModuleFileName(std::string fileName) {
    moduleFileName_ = std::move(fileName);
}

void ScriptedPlatform::SetPortPresent(uint16_t base, uint8_t data, uint8_t status,
                                      uint8_t control) {
    // A port set up anew drops the scripted values and failures of its eight registers, so base
    // 0x378 clears 0x378 to 0x37F. Script individual registers after this call, or they are lost.
    SimulatedPlatform::SetPortPresent(base, data, status, control);
    for (uint16_t address = base; address < base + 8; ++address) {
        scriptedReads_.erase(address);
        failingRegisters_.erase(address);
    }
}

// The value sticks: ReadRegister returns it each time, whatever is written to the register, until
// SetPortPresent covers the address.
void ScriptedPlatform::SetRegisterRead(uint16_t address, uint8_t value) {
    scriptedReads_[address] = value;
}

// Zero is what DriverAccessError gives for an unscripted register, so an error code of zero has
// the effect of no failure.
void ScriptedPlatform::SetRegisterFails(uint16_t address, uint32_t errorCode) {
    failingRegisters_[address] = errorCode;
}

std::vector<std::string> ScriptedPlatform::CallNames() const {
    std::vector<std::string> names;
    for (const RecordedCall& call : calls_) {
        // Register traffic is left out here; RegisterTrace lists it.
        if (call.CallKind == RecordedCall::Kind::System ||
            call.CallKind == RecordedCall::Kind::DeviceControl) {
            names.push_back(call.Name);
        }
    }
    return names;
}

// Tests can build expected entries with this same function. Writing 0xFF to 0x378 gives "W 378
// FF", and a short address is padded, so 0x61 prints as 061.
std::string ScriptedPlatform::RegisterAccessText(bool write, uint16_t address, uint8_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%c %03X %02X", write ? 'W' : 'R', address, value);
    return text;
}

std::vector<std::string> ScriptedPlatform::RegisterTrace() const {
    std::vector<std::string> trace;
    for (const RecordedCall& call : calls_) {
        if (call.CallKind == RecordedCall::Kind::RegisterRead ||
            call.CallKind == RecordedCall::Kind::RegisterWrite) {
            trace.push_back(RegisterAccessText(call.CallKind == RecordedCall::Kind::RegisterWrite,
                                               call.Address, call.Value));
        }
    }
    return trace;
}

// The returned reference is meant for filling in further fields at once. The next Record call may
// move or drop the entry, so it must not be held across one.
RecordedCall& ScriptedPlatform::Record(std::string name, std::vector<std::string> arguments) {
    RecordedCall call;
    call.Name = std::move(name);
    call.Arguments = std::move(arguments);
    // Trimming comes before the append, so the new entry is never among those dropped. At the
    // limit of 100,000 the oldest 50,000 go, and counts or traces taken afterwards cover only what
    // remains.
    if (calls_.size() >= kRecordLimit) {
        calls_.erase(calls_.begin(),
                     calls_.begin() + static_cast<std::ptrdiff_t>(calls_.size() / 2));
    }
    calls_.push_back(std::move(call));
    return calls_.back();
}

bool ScriptedPlatform::GetVersionExA(LptOsVersionInfo& info) {
    Record("GetVersionExA", {Hex(info.OSVersionInfoSize)});
    // The simulated machine decides first whether the call succeeds. Only a successful answer is
    // then overwritten with a Windows 9x identity when the NT family is switched off.
    if (!SimulatedPlatform::GetVersionExA(info)) {
        return false;
    }
    if (!nt_) {
        info.MajorVersion = 4;
        info.MinorVersion = 10;
        info.BuildNumber = 2222;
        info.PlatformId = kLptPlatformWin32Windows;
    }
    return true;
}

void ScriptedPlatform::SetLastError(uint32_t code) {
    Record("SetLastError", {Hex(code)});
    SimulatedPlatform::SetLastError(code);
}

uint32_t ScriptedPlatform::GetLastError() {
    Record("GetLastError", {});
    return SimulatedPlatform::GetLastError();
}

LptHandle ScriptedPlatform::CreateFileA(const char* name, uint32_t desiredAccess,
                                        uint32_t shareMode, uint32_t creationDisposition,
                                        uint32_t flagsAndAttributes) {
    Record("CreateFileA", {Text(name), Hex(desiredAccess), Hex(shareMode), Hex(creationDisposition),
                           Hex(flagsAndAttributes)});
    // Only opens of this exact path are counted, and failed ones count too. With the device absent
    // at first and present later, the first open fails with error 2 and the second reaches the
    // simulated machine.
    if (name != nullptr && std::strcmp(name, kLptDevicePath) == 0) {
        ++deviceOpens_;
        const bool present = deviceOpens_ == 1 ? deviceAtFirstOpen_ : deviceAtSecondOpen_;
        if (!present) {
            // Calling the base class directly sets the error without recording a SetLastError call
            // that the code under test never made.
            SimulatedPlatform::SetLastError(deviceOpens_ == 1 ? kErrorFileNotFound
                                                              : secondOpenError_);
            return kInvalidHandleValue;
        }
    }
    return SimulatedPlatform::CreateFileA(name, desiredAccess, shareMode, creationDisposition,
                                          flagsAndAttributes);
}

bool ScriptedPlatform::DeviceIoControl(LptHandle device, uint32_t controlCode, void* inBuffer,
                                       uint32_t inSize, void* outBuffer, uint32_t outSize,
                                       uint32_t* bytesReturned) {
    // All fields are filled before the simulated call below, because a register access recorded
    // during it could leave this reference dangling.
    RecordedCall& call =
        Record("DeviceIoControl", {HandleName(device), Hex(controlCode), Pointer(inBuffer),
                                   Hex(inSize), Pointer(outBuffer), Hex(outSize)});
    call.CallKind = RecordedCall::Kind::DeviceControl;
    call.ControlCode = controlCode;
    call.InBuffer = inBuffer;
    call.InSize = inSize;
    call.OutBuffer = outBuffer;
    call.OutSize = outSize;
    return SimulatedPlatform::DeviceIoControl(device, controlCode, inBuffer, inSize, outBuffer,
                                              outSize, bytesReturned);
}

bool ScriptedPlatform::CloseHandle(LptHandle handle) {
    // The handle's name is taken before the close, while the handle is still in the state the
    // caller passed.
    Record("CloseHandle", {HandleName(handle)});
    return SimulatedPlatform::CloseHandle(handle);
}

LptModule ScriptedPlatform::LoadLibraryA(const char* fileName) {
    Record("LoadLibraryA", {Text(fileName)});
    // The refusal applies to whatever file name is asked for, not to one library alone.
    if (!advApiLoadable_) {
        SimulatedPlatform::SetLastError(kErrorModNotFound);
        return nullptr;
    }
    return SimulatedPlatform::LoadLibraryA(fileName);
}

LptProc ScriptedPlatform::GetProcAddress(LptModule module, const char* procName) {
    Record("GetProcAddress", {HandleName(module), Text(procName)});
    return SimulatedPlatform::GetProcAddress(module, procName);
}

bool ScriptedPlatform::FreeLibrary(LptModule module) {
    Record("FreeLibrary", {HandleName(module)});
    return SimulatedPlatform::FreeLibrary(module);
}

LptScHandle ScriptedPlatform::OpenSCManagerA(LptProc entry, const char* machineName,
                                             const char* databaseName, uint32_t desiredAccess) {
    // The entry point is recorded by name, so a call made through the wrong function pointer shows
    // up in the arguments.
    Record("OpenSCManagerA",
           {EntryName(entry), Text(machineName), Text(databaseName), Hex(desiredAccess)});
    // A wrong entry point is still the machine's to answer.
    if (serviceManagerRefused_ && EntryName(entry) == "OpenSCManagerA") {
        SimulatedPlatform::SetLastError(kErrorAccessDenied);
        return nullptr;
    }
    return SimulatedPlatform::OpenSCManagerA(entry, machineName, databaseName, desiredAccess);
}

LptScHandle ScriptedPlatform::CreateServiceA(LptProc entry, LptScHandle manager,
                                             const char* serviceName, const char* displayName,
                                             uint32_t desiredAccess, uint32_t serviceType,
                                             uint32_t startType, uint32_t errorControl,
                                             const char* binaryPathName, const char* loadOrderGroup,
                                             uint32_t* tagId, const char* dependencies,
                                             const char* serviceStartName, const char* password) {
    Record("CreateServiceA",
           {EntryName(entry), HandleName(manager), Text(serviceName), Text(displayName),
            Hex(desiredAccess), Hex(serviceType), Hex(startType), Hex(errorControl),
            Text(binaryPathName), Text(loadOrderGroup), Pointer(tagId), Text(dependencies),
            Text(serviceStartName), Text(password)});
    // The scripted refusal replaces only a call that has the right entry point, an open manager
    // handle and no service registered yet. Otherwise the simulated machine answers, so a bad
    // handle or a duplicate service gets its own result instead of access denied.
    if (serviceCreateFails_ && EntryName(entry) == "CreateServiceA" &&
        HandleName(manager) == "manager" && IsOpenHandle(manager) && !ServiceRegistered()) {
        SimulatedPlatform::SetLastError(kErrorAccessDenied);
        return nullptr;
    }
    return SimulatedPlatform::CreateServiceA(entry, manager, serviceName, displayName,
                                             desiredAccess, serviceType, startType, errorControl,
                                             binaryPathName, loadOrderGroup, tagId, dependencies,
                                             serviceStartName, password);
}

LptScHandle ScriptedPlatform::OpenServiceA(LptProc entry, LptScHandle manager,
                                           const char* serviceName, uint32_t desiredAccess) {
    Record("OpenServiceA",
           {EntryName(entry), HandleName(manager), Text(serviceName), Hex(desiredAccess)});
    return SimulatedPlatform::OpenServiceA(entry, manager, serviceName, desiredAccess);
}

bool ScriptedPlatform::StartServiceA(LptProc entry, LptScHandle service, uint32_t argCount,
                                     const char** argVector) {
    // Only the first argument string is recorded, and the array is read only when it is not null.
    Record("StartServiceA", {EntryName(entry), HandleName(service), Hex(argCount),
                             argVector == nullptr ? "null" : Text(argVector[0])});
    // As with creation, the scripted failure needs the right entry point and an open service
    // handle; other calls get the simulated answer.
    if (startFails_ && EntryName(entry) == "StartServiceA" && HandleName(service) == "service" &&
        IsOpenHandle(service)) {
        SimulatedPlatform::SetLastError(startError_);
        return false;
    }
    return SimulatedPlatform::StartServiceA(entry, service, argCount, argVector);
}

bool ScriptedPlatform::DeleteService(LptProc entry, LptScHandle service) {
    Record("DeleteService", {EntryName(entry), HandleName(service)});
    return SimulatedPlatform::DeleteService(entry, service);
}

bool ScriptedPlatform::CloseServiceHandle(LptProc entry, LptScHandle handle) {
    Record("CloseServiceHandle", {EntryName(entry), HandleName(handle)});
    return SimulatedPlatform::CloseServiceHandle(entry, handle);
}

std::string ScriptedPlatform::ModuleFileName() {
    // The answer comes from the script alone; the base class is not asked.
    Record("ModuleFileName", {});
    return moduleFileName_;
}

uint8_t ScriptedPlatform::ReadRegister(uint16_t address, bool direct) {
    const auto scripted = scriptedReads_.find(address);
    // A scripted value wins, and the simulated register is then not read at all. The value has to
    // be known before the entry is made, so reads are recorded after the access, unlike writes.
    const uint8_t value = scripted != scriptedReads_.end()
                              ? scripted->second
                              : SimulatedPlatform::ReadRegister(address, direct);
    // The name tells a direct port access from one made through the driver, and reads and writes
    // through the driver share it. Their kind keeps them apart.
    RecordedCall& call = Record(direct ? "PortIn" : "driver", {Hex(address), Hex(value)});
    call.CallKind = RecordedCall::Kind::RegisterRead;
    call.Address = address;
    call.Value = value;
    return value;
}

void ScriptedPlatform::WriteRegister(uint16_t address, uint8_t value, bool direct) {
    RecordedCall& call = Record(direct ? "PortOut" : "driver", {Hex(address), Hex(value)});
    call.CallKind = RecordedCall::Kind::RegisterWrite;
    call.Address = address;
    call.Value = value;
    // The write reaches the simulated register even when its reads are scripted, so a later read
    // still returns the scripted value.
    SimulatedPlatform::WriteRegister(address, value, direct);
}

uint32_t ScriptedPlatform::DriverAccessError(uint16_t address) {
    // Zero means that no failure is scripted for this register.
    const auto failing = failingRegisters_.find(address);
    return failing != failingRegisters_.end() ? failing->second : 0;
}
