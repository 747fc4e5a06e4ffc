#pragma once

#include <string>

// What Modbus boards need from the system: one whole file per system.

// The numeric address of a host, looked up once at start: a name server must not be waited
// on at each reconnection, on the window's thread. False with the reason in problem.
bool NumericHost(const std::string& host, const std::string& port, std::string& numeric,
                 std::string& problem);

// A serial device's name as libmodbus has to open it.
std::string ModbusSerialDevice(const std::string& device);
