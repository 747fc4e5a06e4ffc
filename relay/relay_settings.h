#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// Where the relay program finds its boards and which channel rings. Read from "relay.conf" in
// the data folder, lines "key = value" ('#' starts a comment), and from the launcher's
// environment, which wins:
//   channel = 1             ZVONAR_RELAY_CHANNEL   the boards' bell channel, 1-8
//   serial = /dev/ttyUSB0   ZVONAR_RELAY_SERIAL    a USB-serial board; the key may repeat
//   gpio = gpiochip0:17     ZVONAR_RELAY_GPIO      a GPIO line: chip name or path, line offset
//   modbus = /dev/ttyUSB0 9600 8N1 address 1      a Modbus RTU board; all but the device may
//                                                 be left out; the key may repeat
//   modbus-tcp = 192.168.1.20:502 unit 1          a Modbus TCP board; port and unit may be
//                                                 left out; the key may repeat

// A Modbus relay board as relay.conf names it.
struct ModbusTarget {
    bool Tcp = false;
    std::string Device;  // the serial device, or the TCP board's host
    std::string Port = "502";
    int Baud = 9600;
    char Parity = 'N';
    int DataBits = 8;
    int StopBits = 1;
    int Unit = 1;  // the RTU address or the TCP unit identifier
};

struct RelaySettings {
    static constexpr const char* kFileName = "relay.conf";
    // A larger file is no settings file: it is refused whole.
    static constexpr size_t kMaxFileSize = size_t{64} * 1024;
    // Problems named one by one; the rest are counted in one more line.
    static constexpr size_t kMaxProblems = 10;

    int BellChannel = 1;
    std::vector<std::string> SerialDevices;
    std::string GpioChip;  // empty: no GPIO line
    unsigned GpioLine = 0;
    std::vector<ModbusTarget> ModbusBoards;
    // What was not understood, one line each, with control bytes escaped; the settings then
    // keep their defaults there.
    std::vector<std::string> Problems;

    // fileText: the file's text, empty when there is none; environment: a variable's value
    // or null.
    static RelaySettings Parse(const std::string& fileText,
                               const std::function<const char*(const char*)>& environment);
    // The file in the working folder and the process's environment.
    static RelaySettings Load();
};
