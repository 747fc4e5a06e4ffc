#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The system calls the Linux platform makes, as a seam for its tests. A call that fails
// returns minus its errno.
class LinuxSystemCalls {
  public:
    virtual ~LinuxSystemCalls() = default;

    // Opens for reading and writing, closed on exec; the descriptor, or minus errno.
    virtual int Open(const std::string& path) = 0;
    // 0 or more on success, or minus errno.
    virtual int Ioctl(int fd, unsigned long request, void* argument) = 0;
    virtual int Close(int fd) = 0;
    // PPCLAIM that gives up after boundMs: 0, minus errno, or -ETIMEDOUT when the port was
    // not given within the bound. A descriptor whose claim failed is only good for closing.
    virtual int Claim(int fd, int boundMs) = 0;

    // Grants the calling thread the ports from..from+count-1; 0 or minus errno.
    virtual int Ioperm(unsigned long from, unsigned long count) = 0;
    virtual uint8_t Inb(uint16_t port) = 0;
    virtual void Outb(uint16_t port, uint8_t value) = 0;

    // The names in a folder; empty when it cannot be read.
    virtual std::vector<std::string> ListDirectory(const std::string& path) = 0;
    virtual bool ReadTextFile(const std::string& path, std::string& text) = 0;
    virtual std::string ExecutablePath() = 0;

    // A steady clock, in milliseconds, and a pause on it.
    virtual int64_t MonotonicMs() = 0;
    virtual void SleepMs(int ms) = 0;
};
