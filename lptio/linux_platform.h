#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "linux_system_calls.h"
#include "lpt_platform.h"
#include "serviceless_platform.h"

// The port connection's system on Linux. The driver device is ppdev: opening it claims every
// /dev/parportN at one of the three standard bases. Direct port I/O is offered (as the 9x
// family) only when ioperm grants the three port ranges. There is no service manager.
// Error codes are errno numbers: 2 no port device, 13 no permission, 6 another program has
// the port to itself (PPEXCL), 110 another program held the port for the 0.1 s that the
// open waits.
class LinuxPlatform : public ServicelessPlatform {
  public:
    // root prefixes the /proc and /dev paths, for tests; empty on a real system.
    explicit LinuxPlatform(LinuxSystemCalls& calls, std::string root = std::string());
    LinuxPlatform();
    ~LinuxPlatform() override;

    LinuxPlatform(const LinuxPlatform&) = delete;
    LinuxPlatform& operator=(const LinuxPlatform&) = delete;

    bool GetVersionExA(LptOsVersionInfo& info) override;
    void SetLastError(uint32_t code) override;
    uint32_t GetLastError() override;
    LptHandle CreateFileA(const char* name, uint32_t desiredAccess, uint32_t shareMode,
                          uint32_t creationDisposition, uint32_t flagsAndAttributes) override;
    bool DeviceIoControl(LptHandle device, uint32_t controlCode, void* inBuffer, uint32_t inSize,
                         void* outBuffer, uint32_t outSize, uint32_t* bytesReturned) override;
    bool CloseHandle(LptHandle handle) override;
    std::string ModuleFileName() override;
    void PortOut(uint16_t address, uint8_t value) override;
    uint8_t PortIn(uint16_t address) override;

    // The /dev/parportN nodes of the three bases (0x3BC, 0x378, 0x278 in this order), as
    // the procfs tree lists them; empty where there is none.
    std::array<std::string, 3> PortNodes();

  private:
    struct Device {
        std::array<int, 3> Fds = {-1, -1, -1};  // by port: 0x3BC, 0x378, 0x278
    };

    // The same ports' procfs names, "parport0" and so on.
    std::array<std::string, 3> PortNames();
    Device* FindDevice(LptHandle handle);
    int ClaimPort(int fd, const std::string& name, int64_t deadline);
    int AccessRegister(const Device& device, uint8_t addressByte, uint8_t& data, bool write);
    bool DirectAccessGranted(uint16_t address) const;
    void CloseDevice(Device& device);

    LinuxSystemCalls& calls_;
    std::string root_;
    bool iopermTried_ = false;
    bool iopermGranted_ = false;
    std::vector<std::unique_ptr<Device>> devices_;
};
