#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "lpt_platform.h"

// A machine with the three standard parallel ports and a port driver, all in memory: the
// simulator's machine. The driver's service is registered and started through the service
// manager as on a real system, and simply works; its device and the port instructions reach
// the same registers.
class SimulatedPlatform : public LptPlatform {
  public:
    SimulatedPlatform();

    // The ports, by base address 0x3BC, 0x378 or 0x278; every port is absent at first.
    virtual void SetPortPresent(uint16_t base, uint8_t data = 0x00, uint8_t status = 0x78,
                                uint8_t control = 0x0C);
    void SetPortAbsent(uint16_t base);

    uint8_t DataRegister(uint16_t base) const;
    void SetDataRegister(uint16_t base, uint8_t value);
    // Called for every change of a data register's value through the driver or PortOut.
    void SetDataChangeListener(
        std::function<void(uint16_t base, uint8_t oldValue, uint8_t newValue)> listener);

    // The driver's service: registered with the service manager or not, and running (its
    // device opens) or not. Not registered but running at first, as if started by hand.
    void SetDriverService(bool registered, bool running);
    bool ServiceRegistered() const { return serviceRegistered_; }
    bool DeviceOpen() const { return deviceOpen_; }
    bool LibraryLoaded() const { return libraryLoads_ > 0; }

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

  protected:
    // One register access, by the driver (direct false) or by the port instructions.
    virtual uint8_t ReadRegister(uint16_t address, bool direct);
    virtual void WriteRegister(uint16_t address, uint8_t value, bool direct);
    // The error with which the driver refuses to touch a register; 0, as here, for none.
    virtual uint32_t DriverAccessError(uint16_t address);

    // The names a handle or an entry point stands for, for a record of the calls.
    static std::string HandleName(const void* handle);
    static std::string EntryName(LptProc entry);
    // Whether a service-manager or service handle is open.
    bool IsOpenHandle(LptScHandle handle) const;

  private:
    struct Port {
        bool Present = false;
        std::array<uint8_t, 3> Registers = {0xFF, 0xFF, 0xFF};  // data, status, control
    };

    bool CheckEntry(LptProc entry, const char* expected);
    Port& PortAt(uint16_t base);
    const Port& PortAt(uint16_t base) const;
    Port* PortOfAddress(uint16_t address, uint8_t& offset);

    bool serviceRegistered_ = false;
    bool driverRunning_ = true;

    uint32_t lastError_ = 0;
    bool deviceOpen_ = false;
    int libraryLoads_ = 0;
    int managerHandles_ = 0;
    int serviceHandles_ = 0;

    std::array<Port, 3> ports_;
    std::function<void(uint16_t, uint8_t, uint8_t)> dataChangeListener_;
};
