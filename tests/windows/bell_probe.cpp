// bell-probe SECONDS: watches the bell line of the stand-in driver's port at 0x378 through the
// driver's device, as another program sees it, and reports one ring: the data register going
// to 0x04 and back to 0x00. The presence test's patterns (0x55, 0xAA) are no ring.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr DWORD kReadPorts = 0x220050;
constexpr unsigned char kData378 = 0x20;

bool ReadData(HANDLE device, unsigned char& value) {
    unsigned char pair[2] = {kData378, 0};
    DWORD returned = 0;
    if (!::DeviceIoControl(device, kReadPorts, pair, 2, pair, 2, &returned, nullptr)) {
        return false;
    }
    value = pair[1];
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const DWORD limit = argc == 2 ? static_cast<DWORD>(std::atoi(argv[1])) * 1000 : 20000;
    const DWORD start = ::GetTickCount();
    HANDLE device = INVALID_HANDLE_VALUE;
    bool on = false;
    DWORD onAt = 0;
    while (::GetTickCount() - start < limit) {
        if (device == INVALID_HANDLE_VALUE) {
            // There once the program has registered and started the driver.
            device = ::CreateFileA("\\\\.\\LptAccessAgent", GENERIC_READ | GENERIC_WRITE, 0,
                                   nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        }
        unsigned char value = 0;
        if (device != INVALID_HANDLE_VALUE && ReadData(device, value)) {
            if (!on && value == 0x04) {
                on = true;
                onAt = ::GetTickCount();
            } else if (on && value == 0x00) {
                std::printf("rang for %lu ms\n", ::GetTickCount() - onAt);
                return 0;
            }
        }
        ::Sleep(5);
    }
    std::printf(device == INVALID_HANDLE_VALUE ? "the device never opened\n"
                : on                           ? "the bell line stayed on\n"
                                               : "no ring\n");
    return 1;
}
