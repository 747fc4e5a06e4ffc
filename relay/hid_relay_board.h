#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "relay_board.h"

// The report transfers of one opened HID device. A buffer starts with the report number.
// Results are byte counts, or -1 on failure.
class HidFeatureDevice {
  public:
    virtual ~HidFeatureDevice() = default;
    virtual int SendFeatureReport(const uint8_t* data, size_t length) = 0;
    virtual int GetFeatureReport(uint8_t* data, size_t length) = 0;
    virtual int WriteOutputReport(const uint8_t* data, size_t length) = 0;
};

// A USB HID relay board (16c0:05df, product "USBRelayN"): one 8-byte feature report. Sent:
// {0xFF, n} switches channel n on, {0xFD, n} off. Read: bytes 0-4 are the board's serial,
// byte 7 the channels' states, bit n-1 for channel n. Firmwares differ in the report number
// they answer the read on: 0 is asked first, then 1, and the one that answered is kept.
class HidRelayBoard : public RelayBoard {
  public:
    static constexpr uint16_t kVendorId = 0x16C0;
    static constexpr uint16_t kProductId = 0x05DF;
    static constexpr const char* kProductPrefix = "USBRelay";
    static constexpr size_t kReportSize = 8;

    // Finds the board again after its device failed (unplugged and plugged in, a USB reset):
    // by its serial, or by its path when it has none; sets path to where it is now. Null
    // when it is not there.
    using Reopen = std::function<std::unique_ptr<HidFeatureDevice>(const std::string& serial,
                                                                   std::string& path)>;

    HidRelayBoard(std::unique_ptr<HidFeatureDevice> device, std::string path, int bellChannel,
                  Reopen reopen = {});

    // The serial the board reported when it was opened; empty when it could not be read.
    const std::string& Serial() const { return serial_; }
    // From now on placed and found again by its path, as a board without a serial is: for
    // boards that share one.
    void KeyByPath() { keyedByPath_ = true; }
    // Where the board is now.
    const std::string& Path() const { return path_; }
    // The serial in a state report as a device answers it; empty when it gives none.
    static std::string ReadSerial(HidFeatureDevice& device);

    std::string Key() const override;
    std::string Description() const override;
    int SetBell(bool on) override;
    bool CanReadBack() const override { return true; }
    int ReadBell(bool& on) override;

    // The channel count a product string names ("USBRelay4": 4); 0 when it names none.
    static int ChannelsOfProduct(const std::string& product);

  private:
    using Report = std::array<uint8_t, kReportSize + 1>;

    // number: the report number to ask first; set to the one that answered.
    static bool ReadReport(HidFeatureDevice& device, Report& report, uint8_t& number);
    // A transfer, and once more on the board found again when it fails.
    bool Transfer(const std::function<bool(HidFeatureDevice&)>& transfer);

    std::unique_ptr<HidFeatureDevice> device_;
    Reopen reopen_;
    std::string path_;
    std::string firstPath_;
    int bellChannel_;
    uint8_t reportNumber_ = 0;
    std::string serial_;
    bool keyedByPath_ = false;
};

// Boards that share a serial cannot be told apart by it: each is then keyed by its path, and
// problems says so.
void KeySharedSerialsByPath(const std::vector<HidRelayBoard*>& boards,
                            std::vector<std::string>& problems);

// Every relay board of this kind the hidraw devices show, opened, with the given bell channel.
// Boards that cannot be opened, or have no such channel, are named in problems and left out;
// boards that share a serial are named there too, and keyed by path. A board found again
// never takes a device another board holds.
std::vector<std::unique_ptr<RelayBoard>> FindHidRelayBoards(int bellChannel,
                                                            std::vector<std::string>& problems);
