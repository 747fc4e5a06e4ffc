#pragma once

#include <cstdint>

// The three standard ports as the connection names them and as the port box labels them.
struct GuestPort {
    uint8_t Code;
    uint16_t Base;
    const char* Label;
};

inline constexpr GuestPort kGuestPorts[3] = {
    {0x10, 0x3BC, "$3BC"}, {0x20, 0x378, "$378"}, {0x30, 0x278, "$278"}};
