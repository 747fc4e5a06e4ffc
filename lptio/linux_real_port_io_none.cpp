// A processor without port instructions: direct access is never granted.
#include <cerrno>

#include "linux_real_system_calls.h"

int LinuxRealSystemCalls::Ioperm(unsigned long /*from*/, unsigned long /*count*/) {
    return -ENOSYS;
}

uint8_t LinuxRealSystemCalls::Inb(uint16_t /*port*/) {
    return 0xFF;
}

void LinuxRealSystemCalls::Outb(uint16_t /*port*/, uint8_t /*value*/) {}
