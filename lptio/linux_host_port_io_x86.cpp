// The port instructions of x86.
#include <sys/io.h>

#include <cerrno>

#include "linux_host_calls.h"

int LinuxHostCalls::Ioperm(unsigned long from, unsigned long count) {
    return ::ioperm(from, count, 1) < 0 ? -errno : 0;
}

uint8_t LinuxHostCalls::Inb(uint16_t port) {
    return ::inb(port);
}

void LinuxHostCalls::Outb(uint16_t port, uint8_t value) {
    ::outb(value, port);
}
