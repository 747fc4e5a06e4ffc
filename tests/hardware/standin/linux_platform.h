#pragma once

#include <cstdint>

// Stand-in until the port library's Linux platform exists: only what the guest asks of it.
class LinuxPlatform {
  public:
    uint32_t GetLastError() const { return LastError; }
    uint32_t LastError = 0;
};
