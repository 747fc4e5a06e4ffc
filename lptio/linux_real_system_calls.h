#pragma once

#include "linux_system_calls.h"

// The real system calls. The port instructions come from a file chosen by the processor:
// only x86 has them.
class LinuxRealSystemCalls : public LinuxSystemCalls {
  public:
    int Open(const std::string& path) override;
    int Ioctl(int fd, unsigned long request, void* argument) override;
    int Close(int fd) override;
    int Claim(int fd, int boundMs) override;
    int Ioperm(unsigned long from, unsigned long count) override;
    uint8_t Inb(uint16_t port) override;
    void Outb(uint16_t port, uint8_t value) override;
    std::vector<std::string> ListDirectory(const std::string& path) override;
    bool ReadTextFile(const std::string& path, std::string& text) override;
    std::string ExecutablePath() override;
    int64_t MonotonicMs() override;
    void SleepMs(int ms) override;

    static LinuxRealSystemCalls& Instance();
};
