#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "relay_board.h"

// The feature-report transfers of one opened HID device. A buffer starts with the report
// number, 0 for these boards. Results are byte counts, or -1 on failure.
class HidFeatureDevice {
  public:
    virtual ~HidFeatureDevice() = default;
    virtual int SendFeatureReport(const uint8_t* data, size_t length) = 0;
    virtual int GetFeatureReport(uint8_t* data, size_t length) = 0;
};

// A USB HID relay board (16c0:05df, product "USBRelayN"): one 8-byte feature report without a
// report number. Sent: {0xFF, n} switches channel n on, {0xFD, n} off. Read: bytes 0-4 are
// the board's serial, byte 7 the channels' states, bit n-1 for channel n.
class HidRelayBoard : public RelayBoard {
  public:
    static constexpr uint16_t kVendorId = 0x16C0;
    static constexpr uint16_t kProductId = 0x05DF;
    static constexpr const char* kProductPrefix = "USBRelay";
    static constexpr size_t kReportSize = 8;

    HidRelayBoard(std::unique_ptr<HidFeatureDevice> device, std::string path, int bellChannel);

    // The serial the board reported when it was opened; empty when it could not be read.
    const std::string& Serial() const { return FSerial; }

    std::string Key() const override;
    std::string Description() const override;
    int SetBell(bool on) override;
    bool CanReadBack() const override { return true; }
    int ReadBell(bool& on) override;

    // The channel count a product string names ("USBRelay4": 4); 0 when it names none.
    static int ChannelsOfProduct(const std::string& product);

  private:
    int ReadReport(std::array<uint8_t, kReportSize + 1>& report);

    std::unique_ptr<HidFeatureDevice> FDevice;
    std::string FPath;
    int FBellChannel;
    std::string FSerial;
};

// Every relay board of this kind the hidraw devices show, opened, with the given bell channel.
// Boards that cannot be opened, or have no such channel, are named in problems and left out.
std::vector<std::unique_ptr<RelayBoard>> FindHidRelayBoards(int bellChannel,
                                                            std::vector<std::string>& problems);
