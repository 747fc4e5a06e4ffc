/*
 * Turns a host name into its numeric address through the system's resolver, with a readable reason
 * on failure, and passes a serial device's name on unchanged.
 */
#include <netdb.h>
#include <sys/socket.h>

#include "modbus_system.h"

bool NumericHost(const std::string& host, const std::string& port, std::string& numeric,
                 std::string& problem) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int error = getaddrinfo(host.c_str(), port.c_str(), &hints, &found);
    if (error != 0) {
        problem = "cannot find " + host + ": " + gai_strerror(error);
        return false;
    }
    char text[NI_MAXHOST] = {};
    const int named = getnameinfo(found->ai_addr, found->ai_addrlen, text, sizeof text, nullptr, 0,
                                  NI_NUMERICHOST);
    // The address is already copied into text, so the list is freed before the result is tested,
    // and neither return below leaks it.
    freeaddrinfo(found);
    if (named != 0) {
        problem = "cannot find " + host + ": " + gai_strerror(named);
        return false;
    }
    numeric = text;
    return true;
}

std::string ModbusSerialDevice(const std::string& device) {
    return device;
}
