#include "hid_relay_board.h"

#include <hidapi/hidapi.h>

#include <array>
#include <cerrno>
#include <cwchar>
#include <utility>

namespace {

constexpr uint8_t kSwitchOn = 0xFF;
constexpr uint8_t kSwitchOff = 0xFD;
constexpr size_t kSerialSize = 5;
constexpr size_t kStatesByte = 7;

// The board as hidapi's hidraw backend opened it.
class HidapiFeatureDevice : public HidFeatureDevice {
  public:
    explicit HidapiFeatureDevice(hid_device* device) : FDevice(device) {}
    ~HidapiFeatureDevice() override { hid_close(FDevice); }
    HidapiFeatureDevice(const HidapiFeatureDevice&) = delete;
    HidapiFeatureDevice& operator=(const HidapiFeatureDevice&) = delete;

    int SendFeatureReport(const uint8_t* data, size_t length) override {
        return hid_send_feature_report(FDevice, data, length);
    }
    int GetFeatureReport(uint8_t* data, size_t length) override {
        return hid_get_feature_report(FDevice, data, length);
    }

  private:
    hid_device* FDevice;
};

std::string Narrow(const wchar_t* text) {
    std::string result;
    for (; text != nullptr && *text != L'\0'; ++text) {
        result += *text < 0x80 ? static_cast<char>(*text) : '?';
    }
    return result;
}

}  // namespace

HidRelayBoard::HidRelayBoard(std::unique_ptr<HidFeatureDevice> device, std::string path,
                             int bellChannel)
    : FDevice(std::move(device)), FPath(std::move(path)), FBellChannel(bellChannel) {
    std::array<uint8_t, kReportSize + 1> report{};
    if (ReadReport(report) == 0) {
        for (size_t i = 1; i <= kSerialSize; ++i) {
            // Unset serials read as zero bytes or blanks.
            if (report[i] > ' ' && report[i] < 0x7F) {
                FSerial += static_cast<char>(report[i]);
            }
        }
    }
}

std::string HidRelayBoard::Key() const {
    return FSerial.empty() ? FPath : FSerial;
}

std::string HidRelayBoard::Description() const {
    return "USB HID relay board " + (FSerial.empty() ? "without serial" : "serial " + FSerial) +
           " at " + FPath + ", bell on channel " + std::to_string(FBellChannel);
}

int HidRelayBoard::SetBell(bool on) {
    std::array<uint8_t, kReportSize + 1> report{};
    report[1] = on ? kSwitchOn : kSwitchOff;
    report[2] = static_cast<uint8_t>(FBellChannel);
    return FDevice->SendFeatureReport(report.data(), report.size()) < 0 ? EIO : 0;
}

int HidRelayBoard::ReadReport(std::array<uint8_t, kReportSize + 1>& report) {
    report.fill(0);
    const int got = FDevice->GetFeatureReport(report.data(), report.size());
    // The count includes the report number.
    return got < static_cast<int>(report.size()) ? EIO : 0;
}

int HidRelayBoard::ReadBell(bool& on) {
    std::array<uint8_t, kReportSize + 1> report{};
    const int error = ReadReport(report);
    if (error != 0) {
        return error;
    }
    on = ((report[1 + kStatesByte] >> (FBellChannel - 1)) & 1) != 0;
    return 0;
}

int HidRelayBoard::ChannelsOfProduct(const std::string& product) {
    const std::string prefix = kProductPrefix;
    if (product.compare(0, prefix.size(), prefix) != 0 || product.size() != prefix.size() + 1) {
        return 0;
    }
    const char digit = product.back();
    return digit >= '1' && digit <= '8' ? digit - '0' : 0;
}

std::vector<std::unique_ptr<RelayBoard>> FindHidRelayBoards(int bellChannel,
                                                            std::vector<std::string>& problems) {
    std::vector<std::unique_ptr<RelayBoard>> boards;
    if (hid_init() != 0) {
        problems.push_back("USB HID: hidapi did not start");
        return boards;
    }
    hid_device_info* found = hid_enumerate(HidRelayBoard::kVendorId, HidRelayBoard::kProductId);
    for (const hid_device_info* info = found; info != nullptr; info = info->next) {
        const std::string product = Narrow(info->product_string);
        if (product.rfind(HidRelayBoard::kProductPrefix, 0) != 0) {
            continue;  // another device on the same shared IDs
        }
        const int channels = HidRelayBoard::ChannelsOfProduct(product);
        if (channels != 0 && bellChannel > channels) {
            problems.push_back(std::string("USB HID: ") + info->path + " (" + product +
                               ") has no channel " + std::to_string(bellChannel));
            continue;
        }
        hid_device* device = hid_open_path(info->path);
        if (device == nullptr) {
            problems.push_back(std::string("USB HID: cannot open ") + info->path + ": " +
                               Narrow(hid_error(nullptr)));
            continue;
        }
        boards.push_back(std::make_unique<HidRelayBoard>(
            std::make_unique<HidapiFeatureDevice>(device), info->path, bellChannel));
    }
    hid_free_enumeration(found);
    return boards;
}
