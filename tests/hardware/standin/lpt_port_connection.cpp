/*
 * Opens the parallel ports at 0x3BC, 0x378 and 0x278 and reads or writes their registers. The
 * constructor matches each parport's listed base address to a slot and claims its ppdev node; one
 * claimed node is enough to set Driver, and transfers then use the descriptors in Fd. With no node
 * claimed, Ready depends on ioperm, and transfers use inb and outb. Once Ready, the constructor
 * also runs DetectPort on the three codes.
 */
#include "lpt_port_connection.h"

#include <fcntl.h>
#include <linux/ppdev.h>
#include <sys/io.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>

namespace {
const uint16_t kBases[3] = {0x3BC, 0x378, 0x278};

// The high nibble picks the slot: 0x10 gives 0, 0x20 gives 1, and any other value, such as 0x30 or
// 0x00, gives 2.
int Index(uint8_t code) {
    const int selector = code >> 4;
    return selector == 1 ? 0 : selector == 2 ? 1 : 2;
}
}  // namespace

TLptPortConnection::TLptPortConnection(LinuxPlatform& platform) : Platform(platform) {
    int error = ENOENT;
    for (int n = 0; n < 8; ++n) {
        std::ifstream base("/proc/sys/dev/parport/parport" + std::to_string(n) + "/base-addr");
        unsigned address = 0;
        if (!(base >> address))
            continue;
        for (int i = 0; i < 3; ++i) {
            if (address != kBases[i])
                continue;
            const int fd = open(("/dev/parport" + std::to_string(n)).c_str(), O_RDWR);
            if (fd < 0 || ioctl(fd, PPCLAIM) != 0) {
                // errno is taken before close, which may overwrite it.
                error = errno;
                if (fd >= 0)
                    close(fd);
                continue;
            }
            Fd[i] = fd;
            Driver = true;
        }
    }
    bool direct = true;
    for (uint16_t base : kBases)
        direct = direct && ioperm(base, 3, 1) == 0;
    Ready = Driver || direct;
    Platform.LastError = Ready ? 0 : static_cast<uint32_t>(error);
    if (Ready)
        for (uint8_t code : {0x10, 0x20, 0x30})
            DetectPort(code);
}

uint8_t TLptPortConnection::ReadPort(uint8_t code, uint8_t reg) {
    unsigned char value = 0;
    if (!Driver)
        return Ready ? inb(static_cast<uint16_t>(kBases[Index(code)] + reg)) : 0;
    const int fd = Fd[Index(code)];
    const unsigned long request = reg == 0 ? PPRDATA : reg == 1 ? PPRSTATUS : PPRCONTROL;
    if (fd < 0 || ioctl(fd, request, &value) != 0)
        Platform.LastError = fd < 0 ? ENODEV : errno;
    return value;
}

bool TLptPortConnection::WritePort(uint8_t code, uint8_t reg, uint8_t value) {
    if (!Driver) {
        if (Ready)
            outb(value, static_cast<uint16_t>(kBases[Index(code)] + reg));
        return Ready;
    }
    const int fd = Fd[Index(code)];
    unsigned char byte = value;
    return fd >= 0 && ioctl(fd, reg == 0 ? PPWDATA : PPWCONTROL, &byte) == 0;
}

bool TLptPortConnection::DetectPort(uint8_t code) {
    const uint8_t saved = ReadPort(code, 0);
    bool matched = true;
    for (uint8_t pattern : {0x00, 0x55, 0xAA}) {
        // The pattern is written even after a mismatch; only the read back is skipped.
        WritePort(code, 0, pattern);
        matched = matched && ReadPort(code, 0) == pattern;
    }
    WritePort(code, 0, saved);
    if (matched)
        return true;
    // A data register that does not echo may still belong to a port: a control or status value
    // other than 0x00 and 0xFF counts.
    const uint8_t control = ReadPort(code, 2);
    if (control != 0x00 && control != 0xFF)
        return true;
    const uint8_t status = ReadPort(code, 1);
    return status != 0x00 && status != 0xFF;
}
