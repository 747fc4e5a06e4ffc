// The guest side of the emulated-PC test: runs one scenario of the port connection on the
// Linux platform against the kernel's parallel-port drivers and prints a line per check.
//
//   lpt_guest driver|denied|nodriver-user|direct PORTS
//
// PORTS names the emulated ports, "378,278", or "-" for none.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <sstream>
#include <string>

#include "guest_ports.h"
#include "linux_platform.h"
#include "lpt_port_connection.h"
#include "port_probe.h"
#include "run_as_user.h"
#include "verdict.h"

namespace {

// A member of group lp, which owns the /dev/parportN nodes, and a user who is not.
const GuestUser kBellUser = {1000, 1000, {7}};
const GuestUser kStranger = {1001, 1001, {}};

constexpr uint32_t kNoPortDevice = 2;   // ENOENT
constexpr uint32_t kNoPermission = 13;  // EACCES

std::set<uint16_t> ParsePorts(const char* text) {
    std::set<uint16_t> ports;
    std::stringstream list(text);
    std::string item;
    while (std::getline(list, item, ','))
        if (item != "-" && !item.empty())
            ports.insert(static_cast<uint16_t>(std::stoul(item, nullptr, 16)));
    return ports;
}

// DetectPort for the three codes in the port box's order, and the list that box would show.
void CheckPresence(TLptPortConnection& connection, const PortProbe& probe,
                   const std::set<uint16_t>& expected, Verdict& verdict) {
    std::string box;
    std::string expectedBox;
    for (const GuestPort& port : kGuestPorts) {
        const bool there = expected.count(port.Base) != 0;
        const uint8_t before = probe.In(port.Base);
        const bool present = connection.DetectPort(port.Code);
        const uint8_t after = probe.In(port.Base);
        verdict.Check(present == there,
                      std::string("DetectPort(") + Hex(port.Code) + ") finds " + port.Label +
                          (there ? " present" : " absent"),
                      present ? "found present" : "found absent");
        if (there)
            verdict.Check(after == before,
                          std::string("presence test restores the data register of ") + port.Label,
                          Hex(before) + " became " + Hex(after));
        if (present)
            box += std::string(box.empty() ? "" : " ") + port.Label;
        if (there)
            expectedBox += std::string(expectedBox.empty() ? "" : " ") + port.Label;
    }
    verdict.Check(box == expectedBox, "port box lists [" + expectedBox + "]",
                  "it lists [" + box + "]");
}

// Reads back a port's data register both through the connection and by the probe.
bool CheckData(TLptPortConnection& connection, const PortProbe& probe, const GuestPort& port,
               uint8_t want, const std::set<uint16_t>& others, const uint8_t* othersBefore,
               std::string& detail) {
    const uint8_t viaConnection = connection.ReadPort(port.Code, 0);
    const uint8_t viaProbe = probe.In(port.Base);
    if (viaConnection != want || viaProbe != want) {
        detail = "want " + Hex(want) + ", connection reads " + Hex(viaConnection) + ", inb reads " +
                 Hex(viaProbe);
        return false;
    }
    int i = 0;
    for (uint16_t other : others) {
        const uint8_t now = probe.In(other);
        if (now != othersBefore[i++]) {
            detail = "the port at " + Hex(other) + " changed to " + Hex(now);
            return false;
        }
    }
    return true;
}

// The bell line as the main window switches it: read, change D2, write the whole byte. Run
// from several starting bytes, each with D2 clear, so every other bit is seen both ways.
void CheckBellToggle(TLptPortConnection& connection, const PortProbe& probe,
                     const std::set<uint16_t>& expected, Verdict& verdict) {
    static const uint8_t kStarts[] = {0x00, 0xFB, 0xA3, 0x5A};
    for (const GuestPort& port : kGuestPorts) {
        if (expected.count(port.Base) == 0)
            continue;
        std::set<uint16_t> others = expected;
        others.erase(port.Base);
        for (uint8_t start : kStarts) {
            uint8_t othersBefore[3] = {};
            int i = 0;
            for (uint16_t other : others)
                othersBefore[i++] = probe.In(other);
            std::string detail;
            bool ok = connection.WritePort(port.Code, 0, start);
            if (!ok)
                detail = "writing " + Hex(start) + " failed";
            ok = ok && CheckData(connection, probe, port, start, others, othersBefore, detail);
            ok = ok && connection.WritePort(port.Code, 0, connection.ReadPort(port.Code, 0) | 4);
            ok = ok && CheckData(connection, probe, port, start | 4, others, othersBefore, detail);
            ok = ok && connection.WritePort(port.Code, 0, connection.ReadPort(port.Code, 0) & ~4);
            ok = ok && CheckData(connection, probe, port, start, others, othersBefore, detail);
            if (detail.empty() && !ok)
                detail = "a write of the bell line failed";
            verdict.Check(ok,
                          std::string("bell on and off at ") + port.Label + " from " + Hex(start) +
                              " changes D2 only",
                          detail);
        }
    }
}

void CheckNotReady(uint32_t wantError, Verdict& verdict) {
    LinuxPlatform platform;
    TLptPortConnection connection(platform);
    const uint32_t error = platform.GetLastError();
    verdict.Check(!connection.IsReady(), "not ready", "IsReady is true");
    verdict.Check(error == wantError, "last error " + std::to_string(wantError),
                  "last error " + std::to_string(error));
}

void CheckReady(const PortProbe& probe, const std::set<uint16_t>& expected, bool driver,
                Verdict& verdict) {
    LinuxPlatform platform;
    TLptPortConnection connection(platform);
    if (!verdict.Check(connection.IsReady(), "ready",
                       "last error " + std::to_string(platform.GetLastError())))
        return;
    CheckPresence(connection, probe, expected, verdict);
    CheckBellToggle(connection, probe, expected, verdict);
    if (!driver)
        return;
    // ppdev has no node for these: the transfer must fail, not vanish.
    for (const GuestPort& port : kGuestPorts)
        if (expected.count(port.Base) == 0)
            verdict.Check(!connection.WritePort(port.Code, 0, 0) && platform.GetLastError() != 0,
                          std::string("a write to absent ") + port.Label + " fails",
                          "it succeeded");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s driver|denied|nodriver-user|direct PORTS\n", argv[0]);
        return 2;
    }
    const std::string scenario = argv[1];
    const std::set<uint16_t> expected = ParsePorts(argv[2]);
    Verdict verdict(scenario);

    if (scenario == "driver") {
        RunAsUser(
            kBellUser,
            [&](const PortProbe& probe) {
                // ppdev makes no node without a port: nothing to open.
                if (expected.empty())
                    CheckNotReady(kNoPortDevice, verdict);
                else
                    CheckReady(probe, expected, true, verdict);
            },
            verdict);
    } else if (scenario == "denied") {
        // Without a port there is no node to be refused.
        const uint32_t want = expected.empty() ? kNoPortDevice : kNoPermission;
        RunAsUser(
            kStranger, [&](const PortProbe&) { CheckNotReady(want, verdict); }, verdict);
    } else if (scenario == "nodriver-user") {
        RunAsUser(
            kBellUser, [&](const PortProbe&) { CheckNotReady(kNoPortDevice, verdict); }, verdict);
    } else if (scenario == "direct") {
        const PortProbe probe = PortProbe::Local();
        if (verdict.Check(probe.Usable(), "ioperm as root", std::strerror(errno)))
            CheckReady(probe, expected, false, verdict);
    } else {
        std::fprintf(stderr, "unknown scenario %s\n", scenario.c_str());
        return 2;
    }
    return 0;
}
