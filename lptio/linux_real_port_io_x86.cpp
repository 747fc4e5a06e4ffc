// The port instructions of x86.
#include <sys/io.h>

#include <cerrno>

#include "linux_real_system_calls.h"

int LinuxRealSystemCalls::Ioperm(unsigned long from, unsigned long count) {
    return ::ioperm(from, count, 1) < 0 ? -errno : 0;
}

uint8_t LinuxRealSystemCalls::Inb(uint16_t port) {
    return ::inb(port);
}

void LinuxRealSystemCalls::Outb(uint16_t port, uint8_t value) {
    ::outb(value, port);
}
