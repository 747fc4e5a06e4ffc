#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "simulated_platform.h"

// One entry of the scripted platform's record.
struct RecordedCall {
    enum class Kind {
        System,         // a platform operation other than the two below
        DeviceControl,  // DeviceIoControl
        RegisterRead,   // one register read, by the driver or by PortIn
        RegisterWrite,  // one register write, by the driver or by PortOut
    };

    Kind CallKind = Kind::System;
    std::string Name;                    // the operation; "driver" for a driver's register access
    std::vector<std::string> Arguments;  // the arguments as text: numbers in hex, "null"

    // DeviceIoControl
    uint32_t ControlCode = 0;
    const void* InBuffer = nullptr;
    uint32_t InSize = 0;
    const void* OutBuffer = nullptr;
    uint32_t OutSize = 0;

    // register accesses
    uint16_t Address = 0;
    uint8_t Value = 0;  // the value read or written
};

// The simulated machine as a test drives it: the system's answers scripted (an old Windows,
// a missing device, a refusing service manager, registers that read a fixed value or fail)
// and every call recorded.
class ScriptedPlatform : public SimulatedPlatform {
  public:
    // --- the script ---
    void SetFamily(bool nt);                  // NT by default
    void SetDeviceAtFirstOpen(bool present);  // present by default
    // Also used for every later open; present by default.
    void SetDeviceAtSecondOpen(bool present, uint32_t errorCode = 2);
    void SetAdvApiLoadable(bool loadable);  // loadable by default
    void SetServiceManagerRefused(bool refused);
    void SetServiceRegistered(bool registered);
    void SetServiceCreateFails(bool fails);  // fails even though not registered
    void SetStartFails(bool fails, uint32_t errorCode = 2);
    void SetModuleFileName(std::string fileName);
    // Also drops the port's scripted reads and failures.
    void SetPortPresent(uint16_t base, uint8_t data = 0x00, uint8_t status = 0x78,
                        uint8_t control = 0x0C) override;
    // From now on every read of the register gives value, whatever was written.
    void SetRegisterRead(uint16_t address, uint8_t value);
    // From now on every driver access to the register fails with errorCode; the
    // register is not touched and a read leaves the data byte as it was.
    void SetRegisterFails(uint16_t address, uint32_t errorCode);

    // --- the record ---
    const std::vector<RecordedCall>& Calls() const { return calls_; }
    void ClearCalls() { calls_.clear(); }
    // The names of the calls other than register accesses, in order.
    std::vector<std::string> CallNames() const;
    // The register accesses in order, as "R 378 55" (read 0x55 at 0x378) or "W 27A 0C".
    std::vector<std::string> RegisterTrace() const;
    static std::string RegisterAccessText(bool write, uint16_t address, uint8_t value);

    // --- LptPlatform ---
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

  protected:
    uint8_t ReadRegister(uint16_t address, bool direct) override;
    void WriteRegister(uint16_t address, uint8_t value, bool direct) override;
    uint32_t DriverAccessError(uint16_t address) override;

  private:
    RecordedCall& Record(std::string name, std::vector<std::string> arguments);

    bool nt_ = true;
    bool deviceAtFirstOpen_ = true;
    bool deviceAtSecondOpen_ = true;
    uint32_t secondOpenError_ = 2;
    bool advApiLoadable_ = true;
    bool serviceManagerRefused_ = false;
    bool serviceCreateFails_ = false;
    bool startFails_ = false;
    uint32_t startError_ = 2;
    std::string moduleFileName_ = "C:\\Zvonar\\zvonar.exe";
    int deviceOpens_ = 0;

    std::map<uint16_t, uint8_t> scriptedReads_;
    std::map<uint16_t, uint32_t> failingRegisters_;
    std::vector<RecordedCall> calls_;
};
