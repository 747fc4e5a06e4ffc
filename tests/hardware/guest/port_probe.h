#pragma once

#include <cstdint>

// Reads port registers by the processor's input instruction, independently of the connection
// under test. A process without port rights asks a root process over a pipe pair instead.
class PortProbe {
  public:
    // In this process; grants it the three ports' ranges (root only).
    static PortProbe Local();
    // Through the root process at the other end of the pipes.
    static PortProbe Remote(int requestFd, int replyFd);

    bool Usable() const { return Ok; }
    uint8_t In(uint16_t address) const;

  private:
    PortProbe(bool ok, int requestFd, int replyFd)
        : Ok(ok), RequestFd(requestFd), ReplyFd(replyFd) {}

    bool Ok;
    int RequestFd;
    int ReplyFd;
};
