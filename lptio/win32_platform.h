/*
 * Declares the Windows implementation of LptPlatform, so code written against that interface
 * reaches the system through virtual calls. The class has no fields of its own: device handles,
 * modules, entry points and service handles stay with the caller, who passes them back in. For the
 * service calls the order is LoadLibraryA, then GetProcAddress, then the calls that take the entry
 * found, and FreeLibrary only after the last of them.
 */
#pragma once

#include "lpt_platform.h"

// The port connection's operations on Windows: the real system calls, the service manager
// reached through the entry points the connection looked up, and the processor's port
// instructions (allowed to programs on the 9x family only).
class Win32Platform : public LptPlatform {
  public:
    bool GetVersionExA(LptOsVersionInfo& info) override;

    // The system keeps one last error per thread, and a later call may overwrite it, so read it
    // straight after the call that failed.
    void SetLastError(uint32_t code) override;
    uint32_t GetLastError() override;

    LptHandle CreateFileA(const char* name, uint32_t desiredAccess, uint32_t shareMode,
                          uint32_t creationDisposition, uint32_t flagsAndAttributes) override;
    bool DeviceIoControl(LptHandle device, uint32_t controlCode, void* inBuffer, uint32_t inSize,
                         void* outBuffer, uint32_t outSize, uint32_t* bytesReturned) override;
    bool CloseHandle(LptHandle handle) override;

    LptModule LoadLibraryA(const char* fileName) override;
    LptProc GetProcAddress(LptModule module, const char* procName) override;
    bool FreeLibrary(LptModule module) override;

    // The service calls all take their entry as the same LptProc type, so the compiler cannot
    // catch an entry that belongs to another function.
    LptScHandle OpenSCManagerA(LptProc entry, const char* machineName, const char* databaseName,
                               uint32_t desiredAccess) override;
    LptScHandle CreateServiceA(LptProc entry, LptScHandle manager, const char* serviceName,
                               const char* displayName, uint32_t desiredAccess,
                               uint32_t serviceType, uint32_t startType, uint32_t errorControl,
                               const char* binaryPathName, const char* loadOrderGroup,
                               uint32_t* tagId, const char* dependencies,
                               const char* serviceStartName, const char* password) override;
    LptScHandle OpenServiceA(LptProc entry, LptScHandle manager, const char* serviceName,
                             uint32_t desiredAccess) override;
    bool StartServiceA(LptProc entry, LptScHandle service, uint32_t argCount,
                       const char** argVector) override;
    // Windows only marks the service for deletion; it goes once it has stopped and its open
    // handles are closed.
    bool DeleteService(LptProc entry, LptScHandle service) override;
    bool CloseServiceHandle(LptProc entry, LptScHandle handle) override;

    std::string ModuleFileName() override;

    void PortOut(uint16_t address, uint8_t value) override;
    uint8_t PortIn(uint16_t address) override;
};
