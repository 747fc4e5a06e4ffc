#include <winsock2.h>
#include <ws2tcpip.h>

#include "modbus_system.h"

namespace {

std::string LookupError(int error) {
    return std::to_string(error) + " (" + gai_strerrorA(error) + ")";
}

}  // namespace

bool NumericHost(const std::string& host, const std::string& port, std::string& numeric,
                 std::string& problem) {
    // libmodbus starts Winsock only when it connects; the look-up comes before that. Never
    // cleaned up: the boards use it until the program ends.
    static const int started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data);
    }();
    if (started != 0) {
        problem =
            "cannot find " + host + ": Winsock did not start, error " + std::to_string(started);
        return false;
    }
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int error = getaddrinfo(host.c_str(), port.c_str(), &hints, &found);
    if (error != 0) {
        problem = "cannot find " + host + ": error " + LookupError(error);
        return false;
    }
    char text[NI_MAXHOST] = {};
    const int named = getnameinfo(found->ai_addr, static_cast<socklen_t>(found->ai_addrlen), text,
                                  sizeof text, nullptr, 0, NI_NUMERICHOST);
    freeaddrinfo(found);
    if (named != 0) {
        problem = "cannot find " + host + ": error " + LookupError(named);
        return false;
    }
    numeric = text;
    return true;
}

std::string ModbusSerialDevice(const std::string& device) {
    // libmodbus hands the name to CreateFile as it is, and "COM10" and above open only as
    // "\\.\COM10".
    return device.rfind("\\\\", 0) == 0 ? device : "\\\\.\\" + device;
}
