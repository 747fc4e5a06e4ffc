#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lpt_platform.h"
#include "relay_board.h"
#include "serviceless_platform.h"

// Relay boards seen as the three standard parallel ports, ordered by their keys: the first
// board is the port at 0x3BC, the second 0x378, the third 0x278; a fourth is not used. A
// port's data register latches what was written, except bit 2, which switches the board's
// bell channel. Bit 2 reads as set while this run may have left the channel on (it switched
// it on and no off has been taken since) or the board says it is on: a board's read-back may
// be wrong or fail, so it can never make the stop tick or the end skip an off. The status
// and control registers answer as a present port's do. The family is NT: the connection
// opens the driver device, which exists while there is a board. Error codes are errno
// numbers: 2 no board.
class RelayPlatform : public ServicelessPlatform {
  public:
    explicit RelayPlatform(std::vector<std::unique_ptr<RelayBoard>> boards);

    // The board behind the port at index 0, 1, 2 (0x3BC, 0x378, 0x278); null where none.
    RelayBoard* BoardAt(int index) const;
    // One line per used board, such as "$378: USB HID relay board ABCDE, channel 1".
    std::vector<std::string> Assignment() const;
    // Sends again the bell state that a board did not take, so that a board back within a
    // ring still rings, late. Called about once a second. A board whose failed call took over
    // 100 ms (a HID board on the bus that does not answer waits out the kernel's 5 s) is left
    // alone for nine times as long, so that its retries take at most a tenth of the time.
    void Retry();

    bool GetVersionExA(LptOsVersionInfo& info) override;
    void SetLastError(uint32_t code) override;
    uint32_t GetLastError() override;
    LptHandle CreateFileA(const char* name, uint32_t desiredAccess, uint32_t shareMode,
                          uint32_t creationDisposition, uint32_t flagsAndAttributes) override;
    bool DeviceIoControl(LptHandle device, uint32_t controlCode, void* inBuffer, uint32_t inSize,
                         void* outBuffer, uint32_t outSize, uint32_t* bytesReturned) override;
    bool CloseHandle(LptHandle handle) override;
    std::string ModuleFileName() override;
    // No port instructions: the family is NT.
    void PortOut(uint16_t address, uint8_t value) override;
    uint8_t PortIn(uint16_t address) override;

  private:
    struct Port {
        std::unique_ptr<RelayBoard> Board;
        uint8_t Data = 0x00;
        uint8_t Control = 0x0C;
        // Switched on by this run, and no off taken since.
        bool MaybeOn = false;
        // The last switch failed: Data's bell bit is still to be sent.
        bool Unsent = false;
        std::chrono::steady_clock::time_point NextRetry{};
        // The board's last answer to a read, used again until Reuse: a tick asks once for
        // every slot, and a board that does not answer would hold it that many times.
        std::chrono::steady_clock::time_point Reuse{};
        int ReadError = 0;
        bool ReadOn = false;
    };

    int AccessRegister(uint8_t addressByte, uint8_t& value, bool write);
    static int ReadData(Port& port, uint8_t& value);
    static int SwitchBell(Port& port);

    std::array<Port, 3> ports_;
    std::vector<std::unique_ptr<RelayBoard>> unused_;
    uint32_t lastError_ = 0;
    int openHandles_ = 0;
};
