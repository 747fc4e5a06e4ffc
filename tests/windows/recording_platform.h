#pragma once

#include <optional>
#include <string>
#include <vector>

#include "lpt_platform.h"

// Passes every operation on to the real platform and notes what the connection asked for
// and what the system answered, so a test sees the calls the service manager cannot show.
class RecordingPlatform : public LptPlatform {
  public:
    explicit RecordingPlatform(LptPlatform& system) : system_(system) {}

    struct ServiceCreation {
        std::string ServiceName;
        std::string DisplayName;
        uint32_t DesiredAccess = 0;
        uint32_t ServiceType = 0;
        uint32_t StartType = 0;
        uint32_t ErrorControl = 0;
        std::string BinaryPathName;
        bool NoLoadOrderGroup = false;
        bool NoTag = false;
        bool NoDependencies = false;
        bool NoServiceStartName = false;
        bool NoPassword = false;
        bool Created = false;
    };
    struct ServiceStart {
        uint32_t ArgCount = 0;
        bool ArgVectorGiven = false;
        bool ArgVectorEmpty = false;
        bool Started = false;
    };
    struct DeviceControl {
        uint32_t ControlCode = 0;
        const void* InBuffer = nullptr;
        const void* OutBuffer = nullptr;
        uint32_t InSize = 0;
        uint32_t OutSize = 0;
        uint32_t LastError = 0;
    };

    std::vector<bool> DeviceOpens;  // whether each CreateFileA gave a handle
    std::vector<std::string> LoadedLibraries;
    std::optional<ServiceCreation> Creation;
    std::vector<bool> ServiceOpens;  // whether each OpenServiceA gave a handle
    std::vector<ServiceStart> Starts;
    std::vector<DeviceControl> Controls;
    int Deletions = 0;
    int HandlesClosed = 0;

    bool GetVersionExA(LptOsVersionInfo& info) override;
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
    bool DeleteService(LptProc entry, LptScHandle service) override;
    bool CloseServiceHandle(LptProc entry, LptScHandle handle) override;
    std::string ModuleFileName() override;
    void PortOut(uint16_t address, uint8_t value) override;
    uint8_t PortIn(uint16_t address) override;

  private:
    LptPlatform& system_;
};
