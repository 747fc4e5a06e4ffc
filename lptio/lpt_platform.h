#pragma once

#include <cstdint>
#include <string>

// The operations of the operating system that the port connection needs, and nothing more.
// The names and arguments are those of the Win32 calls the connection was written against;
// each build supplies a platform (Linux, Win32, simulated) that gives them their meaning.

using LptHandle = void*;     // a device handle; kInvalidHandleValue when there is none
using LptModule = void*;     // a loaded library; nullptr when there is none
using LptScHandle = void*;   // a service-manager or service handle; nullptr on failure
using LptProc = void (*)();  // an entry point looked up in a loaded library

// The system's own value for "no handle" is the pointer with every bit set.
inline const LptHandle kInvalidHandleValue =
    reinterpret_cast<LptHandle>(static_cast<intptr_t>(-1));  // NOLINT(performance-no-int-to-ptr)

// The layout of OSVERSIONINFOA; the caller sets OSVersionInfoSize to 148.
struct LptOsVersionInfo {
    uint32_t OSVersionInfoSize = 0;
    uint32_t MajorVersion = 0;
    uint32_t MinorVersion = 0;
    uint32_t BuildNumber = 0;
    uint32_t PlatformId = 0;
    char CSDVersion[128] = {};
};

class LptPlatform {
  public:
    virtual ~LptPlatform() = default;

    virtual bool GetVersionExA(LptOsVersionInfo& info) = 0;

    // The calling thread's last-error code.
    virtual void SetLastError(uint32_t code) = 0;
    virtual uint32_t GetLastError() = 0;

    // No security attributes and no template file are ever passed.
    virtual LptHandle CreateFileA(const char* name, uint32_t desiredAccess, uint32_t shareMode,
                                  uint32_t creationDisposition, uint32_t flagsAndAttributes) = 0;
    // Synchronous: no overlapped structure.
    virtual bool DeviceIoControl(LptHandle device, uint32_t controlCode, void* inBuffer,
                                 uint32_t inSize, void* outBuffer, uint32_t outSize,
                                 uint32_t* bytesReturned) = 0;
    virtual bool CloseHandle(LptHandle handle) = 0;

    virtual LptModule LoadLibraryA(const char* fileName) = 0;
    virtual LptProc GetProcAddress(LptModule module, const char* procName) = 0;
    virtual bool FreeLibrary(LptModule module) = 0;

    // The service manager, called through the entry points that GetProcAddress returned.
    virtual LptScHandle OpenSCManagerA(LptProc entry, const char* machineName,
                                       const char* databaseName, uint32_t desiredAccess) = 0;
    virtual LptScHandle CreateServiceA(LptProc entry, LptScHandle manager, const char* serviceName,
                                       const char* displayName, uint32_t desiredAccess,
                                       uint32_t serviceType, uint32_t startType,
                                       uint32_t errorControl, const char* binaryPathName,
                                       const char* loadOrderGroup, uint32_t* tagId,
                                       const char* dependencies, const char* serviceStartName,
                                       const char* password) = 0;
    virtual LptScHandle OpenServiceA(LptProc entry, LptScHandle manager, const char* serviceName,
                                     uint32_t desiredAccess) = 0;
    virtual bool StartServiceA(LptProc entry, LptScHandle service, uint32_t argCount,
                               const char** argVector) = 0;
    virtual bool DeleteService(LptProc entry, LptScHandle service) = 0;
    virtual bool CloseServiceHandle(LptProc entry, LptScHandle handle) = 0;

    // Full path of the running program's executable file.
    virtual std::string ModuleFileName() = 0;

    // The processor's byte port input and output.
    virtual void PortOut(uint16_t address, uint8_t value) = 0;
    virtual uint8_t PortIn(uint16_t address) = 0;
};

// The platform of the system this library was built for.
LptPlatform& DefaultLptPlatform();
