#include "simulator.h"

#include <QDateTime>
#include <cstdio>

#include "clock.h"
#include "lpt_constants.h"
#include "port_monitor.h"
#include "program.h"
#include "simulated_platform.h"
#include "times.h"

namespace {

const char* PortLabel(uint16_t base) {
    for (const LptPort& port : kLptPorts) {
        if (port.Base == base) {
            return port.Label;
        }
    }
    return kLptPorts[2].Label;
}

}  // namespace

int RunSimulator(int argc, char** argv, const TClock& clock) {
    SimulatedPlatform platform;
    for (const LptPort& port : kLptPorts) {
        platform.SetPortPresent(port.Base, 0x00);
    }
    TPortMonitor* monitor = nullptr;
    platform.SetDataChangeListener(
        [&monitor, &clock](uint16_t base, uint8_t oldValue, uint8_t newValue) {
            // Formatted by hand: the last-resort release at exit() prints after Qt's own
            // formatting has been torn down.
            const QTime now = clock.Now().time();
            std::printf("%02d:%02d:%02d.%03d %s 0x%02X -> 0x%02X\n", now.hour(), now.minute(),
                        now.second(), now.msec(), PortLabel(base), oldValue, newValue);
            std::fflush(stdout);
            if (monitor != nullptr) {
                monitor->ShowDataRegister(base, newValue);
            }
        });
    return RunProgram(argc, argv, platform, clock, [&monitor, &platform](TForm1& form) {
        // A window of its own, destroyed with the main window.
        monitor = new TPortMonitor(&form);
        for (const LptPort& port : kLptPorts) {
            monitor->ShowDataRegister(port.Base, platform.DataRegister(port.Base));
        }
        monitor->move(920, 72);
        monitor->show();
    });
}
