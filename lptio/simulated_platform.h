#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "lpt_platform.h"

// One entry of the simulated platform's record.
struct SimulatedCall {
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

// A machine with the three standard parallel ports, a port driver device and a service
// manager, all in memory and scripted by the test. The driver and the port instructions
// reach the same registers.
class SimulatedPlatform : public LptPlatform {
  public:
    SimulatedPlatform();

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

    // The ports, by base address 0x3BC, 0x378 or 0x278; every port is absent at first.
    void SetPortPresent(uint16_t base, uint8_t data = 0x00, uint8_t status = 0x78,
                        uint8_t control = 0x0C);
    void SetPortAbsent(uint16_t base);
    // From now on every read of the register gives value, whatever was written.
    void SetRegisterRead(uint16_t address, uint8_t value);
    // From now on every driver access to the register fails with errorCode; the
    // register is not touched and a read leaves the data byte as it was.
    void SetRegisterFails(uint16_t address, uint32_t errorCode);

    uint8_t DataRegister(uint16_t base) const;
    void SetDataRegister(uint16_t base, uint8_t value);
    // Called for every change of a data register's value through the driver or PortOut.
    void SetDataChangeListener(
        std::function<void(uint16_t base, uint8_t oldValue, uint8_t newValue)> listener);

    // --- the state the script leads to ---
    bool ServiceRegistered() const { return FServiceRegistered; }
    bool DeviceOpen() const { return FDeviceOpen; }
    bool LibraryLoaded() const { return FLibraryLoads > 0; }

    // --- the record ---
    const std::vector<SimulatedCall>& Calls() const { return FCalls; }
    void ClearCalls() { FCalls.clear(); }
    // The record keeps at most about this many calls, dropping the oldest half when full;
    // 0 keeps none (a simulator that runs for days).
    void SetRecordLimit(std::size_t limit) { FRecordLimit = limit; }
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
    void PortOut(uint16_t address, uint8_t value) override;
    uint8_t PortIn(uint16_t address) override;

  private:
    struct Port {
        bool Present = false;
        std::array<uint8_t, 3> Registers = {0xFF, 0xFF, 0xFF};  // data, status, control
    };

    SimulatedCall& Record(std::string name, std::vector<std::string> arguments);
    bool CheckEntry(LptProc entry, const char* expected);
    bool IsOpenHandle(LptScHandle handle) const;
    Port& PortAt(uint16_t base);
    const Port& PortAt(uint16_t base) const;
    Port* PortOfAddress(uint16_t address, uint8_t& offset);
    uint8_t ReadRegister(uint16_t address, bool direct);
    void WriteRegister(uint16_t address, uint8_t value, bool direct);

    bool FNT = true;
    bool FDeviceAtFirstOpen = true;
    bool FDeviceAtSecondOpen = true;
    uint32_t FSecondOpenError = 2;
    bool FAdvApiLoadable = true;
    bool FServiceManagerRefused = false;
    bool FServiceRegistered = false;
    bool FServiceCreateFails = false;
    bool FStartFails = false;
    uint32_t FStartError = 2;
    std::string FModuleFileName = "C:\\Zvonar\\zvonar.exe";

    uint32_t FLastError = 0;
    int FDeviceOpens = 0;
    bool FDeviceOpen = false;
    int FLibraryLoads = 0;
    int FManagerHandles = 0;
    int FServiceHandles = 0;

    std::array<Port, 3> FPorts;
    std::map<uint16_t, uint8_t> FScriptedReads;
    std::map<uint16_t, uint32_t> FFailingRegisters;
    std::function<void(uint16_t, uint8_t, uint8_t)> FDataChangeListener;
    std::vector<SimulatedCall> FCalls;
    std::size_t FRecordLimit = 100'000;
    SimulatedCall FUnrecorded;
};
