#pragma once

#include <cstdint>

#include "linux_platform.h"

// Stand-in until the port library's connection exists: ppdev by base address, else direct I/O.
class TLptPortConnection {
  public:
    explicit TLptPortConnection(LinuxPlatform& platform);
    bool IsReady() const { return Ready; }
    uint8_t ReadPort(uint8_t code, uint8_t reg);
    bool WritePort(uint8_t code, uint8_t reg, uint8_t value);
    bool DetectPort(uint8_t code);

  private:
    LinuxPlatform& Platform;
    int Fd[3] = {-1, -1, -1};
    bool Driver = false;
    bool Ready = false;
};
