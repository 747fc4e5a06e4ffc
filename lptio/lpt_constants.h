#pragma once

#include <cstdint>

// Values the port connection sends to the system and to the port driver.

// The driver's device and its two transfer codes: device type 0x22, functions 0x14 and 0x18,
// buffered method, any access.
inline constexpr const char* kLptDevicePath = "\\\\.\\LptAccessAgent";
inline constexpr uint32_t kLptReadControlCode = 0x220050;
inline constexpr uint32_t kLptWriteControlCode = 0x220060;

// Port codes: an address byte with register offset 0.
inline constexpr uint8_t kLptPort3BC = 0x10;
inline constexpr uint8_t kLptPort378 = 0x20;
inline constexpr uint8_t kLptPort278 = 0x30;

// Register offsets within a port.
inline constexpr uint8_t kLptDataRegister = 0;
inline constexpr uint8_t kLptStatusRegister = 1;
inline constexpr uint8_t kLptControlRegister = 2;

// Opening the device.
inline constexpr uint32_t kLptGenericReadWrite = 0xC0000000;  // GENERIC_READ | GENERIC_WRITE
inline constexpr uint32_t kLptFileShareReadWrite = 3;         // FILE_SHARE_READ | FILE_SHARE_WRITE
inline constexpr uint32_t kLptOpenExisting = 3;               // OPEN_EXISTING
inline constexpr uint32_t kLptFileAttributeNormal = 0x80;     // FILE_ATTRIBUTE_NORMAL

// The version query.
inline constexpr uint32_t kLptOsVersionInfoSize = 148;   // sizeof(OSVERSIONINFOA)
inline constexpr uint32_t kLptPlatformWin32Windows = 1;  // VER_PLATFORM_WIN32_WINDOWS
inline constexpr uint32_t kLptPlatformWin32NT = 2;       // VER_PLATFORM_WIN32_NT

// The driver service and its registration.
inline constexpr const char* kLptServiceLibrary = "ADVAPI32.DLL";
inline constexpr const char* kLptServiceName = "lptwdmio";
inline constexpr const char* kLptServiceDisplayName = "LPT port direct access service";
inline constexpr const char* kLptDriverFileName = "LPTWDMIO.SYS";
inline constexpr uint32_t kLptScManagerAllAccess = 0xF003F;  // SC_MANAGER_ALL_ACCESS
inline constexpr uint32_t kLptServiceAllAccess = 0xF01FF;    // SERVICE_ALL_ACCESS
inline constexpr uint32_t kLptServiceKernelDriver = 1;       // SERVICE_KERNEL_DRIVER
inline constexpr uint32_t kLptServiceDemandStart = 3;        // SERVICE_DEMAND_START
inline constexpr uint32_t kLptServiceErrorNormal = 1;        // SERVICE_ERROR_NORMAL

// I/O base addresses of the three ports.
inline constexpr uint16_t kLptBase3BC = 0x3BC;
inline constexpr uint16_t kLptBase378 = 0x378;
inline constexpr uint16_t kLptBase278 = 0x278;

// The three ports, in the order the port box lists them: code, base address, and the name
// the port box, the journal and the simulator show.
struct LptPort {
    uint8_t Code;
    uint16_t Base;
    const char* Label;
};
inline constexpr LptPort kLptPorts[3] = {
    {kLptPort3BC, kLptBase3BC, "$3BC"},
    {kLptPort378, kLptBase378, "$378"},
    {kLptPort278, kLptBase278, "$278"},
};

// The base of the port that an address byte names by its bits 7-4; every selector other
// than 1 and 2 falls to 0x278.
constexpr uint16_t LptPortBase(uint8_t addressByte) {
    switch (addressByte >> 4) {
        case 1:
            return kLptBase3BC;
        case 2:
            return kLptBase378;
        default:
            return kLptBase278;
    }
}

// The register offset an address byte names; bit 3 is not part of it.
constexpr uint8_t LptRegisterOffset(uint8_t addressByte) {
    return static_cast<uint8_t>(addressByte & 7);
}

// The I/O address an address byte names.
constexpr uint16_t LptIoAddress(uint8_t addressByte) {
    return static_cast<uint16_t>(LptPortBase(addressByte) + LptRegisterOffset(addressByte));
}
