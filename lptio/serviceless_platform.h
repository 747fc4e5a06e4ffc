#pragma once

#include <cstdint>
#include <functional>

#include "lpt_platform.h"

// The part shared by the platforms whose ports need no driver service of ours (Linux's ppdev,
// relay boards): no library loads and no service manager, so the connection goes straight to
// its second open; and the driver device's transfers, worked through pair by pair. Error
// codes are errno numbers.
class ServicelessPlatform : public LptPlatform {
  public:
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

  protected:
    // The version query's answer: the 9x family where the process may do port I/O itself
    // (asked only once the size field is right), the NT family otherwise; a wrong size field
    // fails with EINVAL.
    bool AnswerVersion(LptOsVersionInfo& info, const std::function<bool()>& directAccess);

    // One register access: 0 or an errno number; a read sets data.
    using RegisterAccess = std::function<int(uint8_t addressByte, uint8_t& data, bool write)>;

    // A device control of the read or write code, as a buffered driver does it: the pairs
    // are taken in, each one accessed, and handed back; the first failure is the last error.
    bool TransferPairs(uint32_t controlCode, const void* inBuffer, uint32_t inSize, void* outBuffer,
                       uint32_t outSize, uint32_t* bytesReturned, const RegisterAccess& access);
};
