#include "win32_platform.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <vector>

static_assert(sizeof(OSVERSIONINFOA) == 148, "the version query's size field holds 148");
static_assert(sizeof(LptOsVersionInfo) == sizeof(OSVERSIONINFOA));

namespace {

// The service manager's entry points come from GetProcAddress; call each as what it is.
template <typename Function>
Function* As(LptProc entry) {
    return reinterpret_cast<Function*>(entry);
}

SC_HANDLE ScHandle(LptScHandle handle) {
    return static_cast<SC_HANDLE>(handle);
}

}  // namespace

bool Win32Platform::GetVersionExA(LptOsVersionInfo& info) {
    OSVERSIONINFOA version{};
    version.dwOSVersionInfoSize = info.OSVersionInfoSize;
    if (!::GetVersionExA(&version)) {
        return false;
    }
    info.MajorVersion = version.dwMajorVersion;
    info.MinorVersion = version.dwMinorVersion;
    info.BuildNumber = version.dwBuildNumber;
    info.PlatformId = version.dwPlatformId;
    static_assert(sizeof(info.CSDVersion) == sizeof(version.szCSDVersion));
    for (size_t i = 0; i < sizeof(info.CSDVersion); ++i) {
        info.CSDVersion[i] = version.szCSDVersion[i];
    }
    return true;
}

void Win32Platform::SetLastError(uint32_t code) {
    ::SetLastError(code);
}

uint32_t Win32Platform::GetLastError() {
    return ::GetLastError();
}

LptHandle Win32Platform::CreateFileA(const char* name, uint32_t desiredAccess, uint32_t shareMode,
                                     uint32_t creationDisposition, uint32_t flagsAndAttributes) {
    return ::CreateFileA(name, desiredAccess, shareMode, nullptr, creationDisposition,
                         flagsAndAttributes, nullptr);
}

bool Win32Platform::DeviceIoControl(LptHandle device, uint32_t controlCode, void* inBuffer,
                                    uint32_t inSize, void* outBuffer, uint32_t outSize,
                                    uint32_t* bytesReturned) {
    DWORD returned = bytesReturned ? *bytesReturned : 0;
    const BOOL ok = ::DeviceIoControl(device, controlCode, inBuffer, inSize, outBuffer, outSize,
                                      &returned, nullptr);
    if (bytesReturned) {
        *bytesReturned = returned;
    }
    return ok != FALSE;
}

bool Win32Platform::CloseHandle(LptHandle handle) {
    return ::CloseHandle(handle) != FALSE;
}

LptModule Win32Platform::LoadLibraryA(const char* fileName) {
    return ::LoadLibraryA(fileName);
}

LptProc Win32Platform::GetProcAddress(LptModule module, const char* procName) {
    return reinterpret_cast<LptProc>(::GetProcAddress(static_cast<HMODULE>(module), procName));
}

bool Win32Platform::FreeLibrary(LptModule module) {
    return ::FreeLibrary(static_cast<HMODULE>(module)) != FALSE;
}

LptScHandle Win32Platform::OpenSCManagerA(LptProc entry, const char* machineName,
                                          const char* databaseName, uint32_t desiredAccess) {
    return As<decltype(::OpenSCManagerA)>(entry)(machineName, databaseName, desiredAccess);
}

LptScHandle Win32Platform::CreateServiceA(LptProc entry, LptScHandle manager,
                                          const char* serviceName, const char* displayName,
                                          uint32_t desiredAccess, uint32_t serviceType,
                                          uint32_t startType, uint32_t errorControl,
                                          const char* binaryPathName, const char* loadOrderGroup,
                                          uint32_t* tagId, const char* dependencies,
                                          const char* serviceStartName, const char* password) {
    DWORD tag = tagId ? *tagId : 0;
    const SC_HANDLE service = As<decltype(::CreateServiceA)>(entry)(
        ScHandle(manager), serviceName, displayName, desiredAccess, serviceType, startType,
        errorControl, binaryPathName, loadOrderGroup, tagId ? &tag : nullptr, dependencies,
        serviceStartName, password);
    if (tagId) {
        *tagId = tag;
    }
    return service;
}

LptScHandle Win32Platform::OpenServiceA(LptProc entry, LptScHandle manager, const char* serviceName,
                                        uint32_t desiredAccess) {
    return As<decltype(::OpenServiceA)>(entry)(ScHandle(manager), serviceName, desiredAccess);
}

bool Win32Platform::StartServiceA(LptProc entry, LptScHandle service, uint32_t argCount,
                                  const char** argVector) {
    return As<decltype(::StartServiceA)>(entry)(ScHandle(service), argCount, argVector) != FALSE;
}

bool Win32Platform::DeleteService(LptProc entry, LptScHandle service) {
    return As<decltype(::DeleteService)>(entry)(ScHandle(service)) != FALSE;
}

bool Win32Platform::CloseServiceHandle(LptProc entry, LptScHandle handle) {
    return As<decltype(::CloseServiceHandle)>(entry)(ScHandle(handle)) != FALSE;
}

std::string Win32Platform::ModuleFileName() {
    // The call truncates silently when the buffer is short; grow it until the path fits.
    std::vector<char> path(MAX_PATH);
    for (;;) {
        const DWORD length = ::GetModuleFileNameA(nullptr, path.data(), path.size());
        if (length == 0) {
            return {};
        }
        if (length < path.size()) {
            return std::string(path.data(), length);
        }
        path.resize(path.size() * 2);
    }
}

void Win32Platform::PortOut(uint16_t address, uint8_t value) {
    __asm__ __volatile__("outb %0, %1" : : "a"(value), "Nd"(address));
}

uint8_t Win32Platform::PortIn(uint16_t address) {
    uint8_t value;
    __asm__ __volatile__("inb %1, %0" : "=a"(value) : "Nd"(address));
    return value;
}

LptPlatform& DefaultLptPlatform() {
    static Win32Platform platform;
    return platform;
}
