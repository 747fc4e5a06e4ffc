#include "recording_platform.h"

bool RecordingPlatform::GetVersionExA(LptOsVersionInfo& info) {
    return system_.GetVersionExA(info);
}

void RecordingPlatform::SetLastError(uint32_t code) {
    system_.SetLastError(code);
}

uint32_t RecordingPlatform::GetLastError() {
    return system_.GetLastError();
}

LptHandle RecordingPlatform::CreateFileA(const char* name, uint32_t desiredAccess,
                                         uint32_t shareMode, uint32_t creationDisposition,
                                         uint32_t flagsAndAttributes) {
    const LptHandle handle = system_.CreateFileA(name, desiredAccess, shareMode,
                                                 creationDisposition, flagsAndAttributes);
    const uint32_t lastError = system_.GetLastError();
    DeviceOpens.push_back(handle != kInvalidHandleValue);
    system_.SetLastError(lastError);
    return handle;
}

bool RecordingPlatform::DeviceIoControl(LptHandle device, uint32_t controlCode, void* inBuffer,
                                        uint32_t inSize, void* outBuffer, uint32_t outSize,
                                        uint32_t* bytesReturned) {
    const bool ok = system_.DeviceIoControl(device, controlCode, inBuffer, inSize, outBuffer,
                                            outSize, bytesReturned);
    // The connection reads the last-error code right after this returns: keep the system's.
    const uint32_t lastError = system_.GetLastError();
    Controls.push_back({controlCode, inBuffer, outBuffer, inSize, outSize, lastError});
    system_.SetLastError(lastError);
    return ok;
}

bool RecordingPlatform::CloseHandle(LptHandle handle) {
    ++HandlesClosed;
    return system_.CloseHandle(handle);
}

LptModule RecordingPlatform::LoadLibraryA(const char* fileName) {
    LoadedLibraries.emplace_back(fileName);
    return system_.LoadLibraryA(fileName);
}

LptProc RecordingPlatform::GetProcAddress(LptModule module, const char* procName) {
    return system_.GetProcAddress(module, procName);
}

bool RecordingPlatform::FreeLibrary(LptModule module) {
    return system_.FreeLibrary(module);
}

LptScHandle RecordingPlatform::OpenSCManagerA(LptProc entry, const char* machineName,
                                              const char* databaseName, uint32_t desiredAccess) {
    return system_.OpenSCManagerA(entry, machineName, databaseName, desiredAccess);
}

LptScHandle RecordingPlatform::CreateServiceA(
    LptProc entry, LptScHandle manager, const char* serviceName, const char* displayName,
    uint32_t desiredAccess, uint32_t serviceType, uint32_t startType, uint32_t errorControl,
    const char* binaryPathName, const char* loadOrderGroup, uint32_t* tagId,
    const char* dependencies, const char* serviceStartName, const char* password) {
    const LptScHandle service =
        system_.CreateServiceA(entry, manager, serviceName, displayName, desiredAccess, serviceType,
                               startType, errorControl, binaryPathName, loadOrderGroup, tagId,
                               dependencies, serviceStartName, password);
    const uint32_t lastError = system_.GetLastError();
    Creation = ServiceCreation{serviceName ? serviceName : "",
                               displayName ? displayName : "",
                               desiredAccess,
                               serviceType,
                               startType,
                               errorControl,
                               binaryPathName ? binaryPathName : "",
                               loadOrderGroup == nullptr,
                               tagId == nullptr,
                               dependencies == nullptr,
                               serviceStartName == nullptr,
                               password == nullptr,
                               service != nullptr};
    system_.SetLastError(lastError);
    return service;
}

LptScHandle RecordingPlatform::OpenServiceA(LptProc entry, LptScHandle manager,
                                            const char* serviceName, uint32_t desiredAccess) {
    const LptScHandle service = system_.OpenServiceA(entry, manager, serviceName, desiredAccess);
    const uint32_t lastError = system_.GetLastError();
    ServiceOpens.push_back(service != nullptr);
    system_.SetLastError(lastError);
    return service;
}

bool RecordingPlatform::StartServiceA(LptProc entry, LptScHandle service, uint32_t argCount,
                                      const char** argVector) {
    const bool started = system_.StartServiceA(entry, service, argCount, argVector);
    Starts.push_back({argCount, argVector != nullptr, argVector && *argVector == nullptr, started});
    return started;
}

bool RecordingPlatform::DeleteService(LptProc entry, LptScHandle service) {
    ++Deletions;
    return system_.DeleteService(entry, service);
}

bool RecordingPlatform::CloseServiceHandle(LptProc entry, LptScHandle handle) {
    return system_.CloseServiceHandle(entry, handle);
}

std::string RecordingPlatform::ModuleFileName() {
    return system_.ModuleFileName();
}

void RecordingPlatform::PortOut(uint16_t address, uint8_t value) {
    system_.PortOut(address, value);
}

uint8_t RecordingPlatform::PortIn(uint16_t address) {
    return system_.PortIn(address);
}
