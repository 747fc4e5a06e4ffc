// A processor without port instructions: direct access is never granted.
#include <cerrno>

#include "linux_host_calls.h"

int LinuxHostCalls::Ioperm(unsigned long /*from*/, unsigned long /*count*/) {
    return -ENOSYS;
}

uint8_t LinuxHostCalls::Inb(uint16_t /*port*/) {
    return 0xFF;
}

void LinuxHostCalls::Outb(uint16_t /*port*/, uint8_t /*value*/) {}
