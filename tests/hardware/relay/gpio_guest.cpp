// The relay platform on a GPIO line of the emulated arm64 board (the PL061 controller, with
// the kernel's own driver). It takes its line from the launcher's variable, opens it by each
// name the chip goes by (name, path, number, label), rings one slot
// through the port connection as the bell tick does, and checks the line as the kernel's
// debugfs shows it: low after the port test, high from the slot's second, low again after
// the stop tick. Prints "ZV PASS|FAIL" lines.
//
//   gpio_guest RING STOP    (both "HH:MM:SS" of today)
#include <time.h>

#include <cstddef>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "gpio_relay_line.h"
#include "lpt_constants.h"
#include "lpt_port_connection.h"
#include "relay_platform.h"
#include "relay_settings.h"

namespace {

int failures = 0;

void Check(bool ok, const std::string& what) {
    std::printf("ZV %s gpio: %s\n", ok ? "PASS" : "FAIL", what.c_str());
    std::fflush(stdout);
    failures += ok ? 0 : 1;
}

// The line's level as the driver reports it to debugfs: "hi", "lo", or "" when the line is
// not listed as ours.
std::string DriverLevel() {
    std::ifstream file("/sys/kernel/debug/gpio");
    std::string line;
    while (std::getline(file, line)) {
        if (line.find("|zvonar") == std::string::npos) {
            continue;
        }
        if (line.find(" out hi") != std::string::npos) {
            return "hi";
        }
        if (line.find(" out lo") != std::string::npos) {
            return "lo";
        }
    }
    return "";
}

// The chip's label as debugfs heads its lines: "gpiochip0: GPIOs 512-519, parent: ..., LABEL:".
std::string ChipLabel(const std::string& chip) {
    std::ifstream file("/sys/kernel/debug/gpio");
    std::string line;
    while (std::getline(file, line)) {
        const std::size_t comma = line.rfind(", ");
        if (line.rfind(chip + ": ", 0) == 0 && comma != std::string::npos && line.back() == ':') {
            return line.substr(comma + 2, line.size() - comma - 3);
        }
    }
    return "";
}

// Every way the settings may name the chip finds the same line, and each is released when
// closed, or the next could not take it.
void CheckChipNames(const std::string& chip, unsigned offset) {
    const std::string key = chip + ":" + std::to_string(offset);
    const std::size_t digits = chip.find_first_of("0123456789");
    const std::string number = digits == std::string::npos ? "" : chip.substr(digits);
    for (const std::string& name : {chip, "/dev/" + chip, number, ChipLabel(chip)}) {
        int error = 0;
        auto line = GpioRelayLine::Open(name, offset, error);
        Check(line != nullptr && line->Key() == key, "the chip named \"" + name + "\" opens " +
                                                         key + " (error " + std::to_string(error) +
                                                         ")");
    }
    int error = 0;
    Check(GpioRelayLine::Open("no-such-chip", offset, error) == nullptr && error != 0,
          "an unknown chip is refused (error " + std::to_string(error) + ")");
}

std::string ClockText() {
    const time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%H:%M:%S", &local);
    return text;
}

// Sleeps until 5 ms past the next whole second, as the bell timer does.
void NextSecond() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    timespec at{now.tv_sec + 1, 5000000};
    clock_nanosleep(CLOCK_REALTIME, TIMER_ABSTIME, &at, nullptr);
}

void SleepMs(long ms) {
    timespec t{ms / 1000, (ms % 1000) * 1000000};
    nanosleep(&t, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: gpio_guest RING STOP\n");
        return 2;
    }
    const std::string ring = argv[1];
    const std::string stop = argv[2];

    const RelaySettings settings = RelaySettings::Load();
    Check(settings.Problems.empty() && !settings.GpioChip.empty(),
          "the launcher's variable names the line " + settings.GpioChip + ":" +
              std::to_string(settings.GpioLine));
    CheckChipNames(settings.GpioChip, settings.GpioLine);
    int error = 0;
    auto line = GpioRelayLine::Open(settings.GpioChip, settings.GpioLine, error);
    Check(line != nullptr, "the line is taken as an output (error " + std::to_string(error) + ")");
    if (line == nullptr) {
        return 1;
    }
    std::vector<std::unique_ptr<RelayBoard>> boards;
    boards.push_back(std::move(line));
    RelayPlatform platform(std::move(boards));
    for (const std::string& text : platform.Assignment()) {
        std::printf("gpio_guest: %s\n", text.c_str());
    }
    TLptPortConnection connection(platform);
    Check(connection.IsReady() && connection.PortPresent(0) && !connection.PortPresent(1) &&
              !connection.PortPresent(2),
          "the port test finds the line as $3BC only");
    Check(DriverLevel() == "lo", "the line is low after the port test");

    const uint8_t port = kLptPort3BC;
    auto lineIsOn = [&] { return (connection.ReadPort(port, kLptDataRegister) & 0x04) != 0; };
    auto toggle = [&] {
        const uint8_t value = connection.ReadPort(port, kLptDataRegister);
        connection.WritePort(port, kLptDataRegister, value ^ 0x04);
    };
    bool rang = false;
    bool stopped = false;
    for (int i = 0; i < 60 && !stopped; ++i) {
        NextSecond();
        const std::string now = ClockText();
        if (now == ring && !lineIsOn()) {
            toggle();
            rang = true;
            SleepMs(300);
            Check(DriverLevel() == "hi" && lineIsOn(),
                  "the line is high at the slot's second " + now);
        } else if (rang && now == stop) {
            Check(DriverLevel() == "hi",
                  "the line is still high at " + now + ", before the stop tick");
            if (lineIsOn()) {
                toggle();
            }
            stopped = true;
            SleepMs(300);
            Check(DriverLevel() == "lo" && !lineIsOn(),
                  "the line is low after the stop tick " + now);
        }
    }
    Check(rang && stopped, "the slot rang and stopped");
    SleepMs(1500);
    Check(DriverLevel() == "lo", "the line stays low after the ring");
    return failures == 0 ? 0 : 1;
}
