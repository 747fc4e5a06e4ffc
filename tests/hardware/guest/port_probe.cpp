#include "port_probe.h"

#include <sys/io.h>
#include <unistd.h>

#include "guest_ports.h"

PortProbe PortProbe::Local() {
    bool ok = true;
    for (const GuestPort& port : kGuestPorts)
        ok = ioperm(port.Base, 3, 1) == 0 && ok;
    return PortProbe(ok, -1, -1);
}

PortProbe PortProbe::Remote(int requestFd, int replyFd) {
    return PortProbe(true, requestFd, replyFd);
}

uint8_t PortProbe::In(uint16_t address) const {
    if (RequestFd < 0)
        return Ok ? inb(address) : 0;
    uint8_t value = 0;
    // A lost root process shows as 0, which no emulated register here holds after a write
    // of another value: the check that asked fails.
    if (write(RequestFd, &address, sizeof address) != sizeof address ||
        read(ReplyFd, &value, 1) != 1)
        return 0;
    return value;
}
