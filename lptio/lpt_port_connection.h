#pragma once

#include <cstdint>
#include <string>

#include "lpt_platform.h"

// The connection to the three standard parallel ports. It settles once, at construction, how
// it reaches them: through the port driver's device, by the processor's port instructions
// (9x family only), or not at all. It reports by results, by IsReady and by the thread's
// last-error code; it never throws.
class TLptPortConnection {
  public:
    explicit TLptPortConnection(LptPlatform& platform = DefaultLptPlatform());
    virtual ~TLptPortConnection();

    TLptPortConnection(const TLptPortConnection&) = delete;
    TLptPortConnection& operator=(const TLptPortConnection&) = delete;

    bool IsReady() const;

    // A transfer buffer is count port pairs (address byte, data byte) back to back.
    bool ReadPorts(uint8_t* buffer, uint32_t count);
    bool WritePorts(uint8_t* buffer, uint32_t count);

    uint8_t ReadPort(uint8_t code, uint8_t reg);
    bool WritePort(uint8_t code, uint8_t reg, uint8_t value);
    bool DetectPort(uint8_t code);

    void PortOut(uint16_t address, uint8_t value);
    uint8_t PortIn(uint16_t address);

    LptHandle DeviceHandle() const { return FDeviceHandle; }
    bool IsNT() const { return FIsNT; }
    bool ServiceStarted() const { return FServiceStarted; }
    LptModule AdvApiModule() const { return FAdvApiModule; }
    const std::string& DriverPath() const { return FDriverPath; }
    // index 0, 1, 2: the ports of codes 0x10, 0x20, 0x30
    bool PortPresent(int index) const { return FPortPresent[index]; }

  private:
    bool Transfer(uint8_t* buffer, uint32_t count, bool write);
    LptHandle OpenDevice();
    void RegisterAndStartDriver();
    LptScHandle OpenServiceManager();
    void CloseServiceHandle(LptScHandle handle);
    void RemoveDriverService();

    LptPlatform& Platform;

    LptHandle FDeviceHandle = kInvalidHandleValue;
    bool FIsNT = false;
    bool FServiceStarted = false;
    LptModule FAdvApiModule = nullptr;
    std::string FDriverPath;
    const char* FServiceArgVector = nullptr;
    LptProc FOpenSCManagerA = nullptr;
    LptProc FCloseServiceHandle = nullptr;
    LptProc FCreateServiceA = nullptr;
    LptProc FStartServiceA = nullptr;
    LptProc FOpenServiceA = nullptr;
    LptProc FDeleteService = nullptr;
    bool FPortPresent[3] = {false, false, false};
};
