/*
 * Finds USB relay boards through hidapi, and switches and reads the bell channel of those driven
 * by feature reports. FindHidRelayBoards opens the boards and gives each HidRelayBoard a callback
 * for finding its device again. SetBell and ReadBell both go through Transfer, which after a
 * failure calls that callback, and so FindAgain, and tries once more. The callbacks share one set
 * of held paths, which keeps a board from taking another's device. Shared serials are sorted out
 * after all these boards are open, since only then can they be compared.
 */
#include "hid_relay_board.h"

#include <hidapi/hidapi.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cwchar>
#include <iterator>
#include <map>
#include <set>
#include <utility>

#include "hid_output_relay_board.h"

namespace {

constexpr uint8_t kSwitchOn = 0xFF;
constexpr uint8_t kSwitchOff = 0xFD;
constexpr size_t kSerialSize = 5;
// Counted without the report number, so in a Report buffer the states are at index 8.
constexpr size_t kStatesByte = 7;

// The board as hidapi's hidraw backend opened it.
class HidapiFeatureDevice : public HidFeatureDevice {
  public:
    // Takes over the open handle and closes it in the destructor; copying is deleted so that it is
    // closed once.
    explicit HidapiFeatureDevice(hid_device* device) : device_(device) {}
    ~HidapiFeatureDevice() override { hid_close(device_); }
    HidapiFeatureDevice(const HidapiFeatureDevice&) = delete;
    HidapiFeatureDevice& operator=(const HidapiFeatureDevice&) = delete;

    int SendFeatureReport(const uint8_t* data, size_t length) override {
        return hid_send_feature_report(device_, data, length);
    }
    int GetFeatureReport(uint8_t* data, size_t length) override {
        return hid_get_feature_report(device_, data, length);
    }
    int WriteOutputReport(const uint8_t* data, size_t length) override {
        return hid_write(device_, data, length);
    }

  private:
    hid_device* device_;
};

// Null gives an empty string, and each character outside ASCII becomes a question mark.
std::string Narrow(const wchar_t* text) {
    std::string result;
    for (; text != nullptr && *text != L'\0'; ++text) {
        result += *text < 0x80 ? static_cast<char>(*text) : '?';
    }
    return result;
}

}  // namespace

// device must not be null, since the serial is read from it here. Members are initialised in the
// order the class declares them: device_ has to stay ahead of serial_, and path_ ahead of
// firstPath_, which copies it.
HidRelayBoard::HidRelayBoard(std::unique_ptr<HidFeatureDevice> device, std::string path,
                             int bellChannel, Reopen reopen)
    : device_(std::move(device)),
      reopen_(std::move(reopen)),
      path_(std::move(path)),
      firstPath_(path_),
      bellChannel_(bellChannel),
      serial_(ReadSerial(*device_)) {}

// Static, so that FindAgain can check a device before any board owns it. Index 0 holds the report
// number, so the serial is at 1 to 5; bytes 'A', 'B', '1', 0, 0 give "AB1".
std::string HidRelayBoard::ReadSerial(HidFeatureDevice& device) {
    Report report{};
    std::string serial;
    uint8_t number = 0;
    if (ReadReport(device, report, number)) {
        for (size_t i = 1; i <= kSerialSize; ++i) {
            // Unset serials read as zero bytes or blanks.
            if (report[i] > ' ' && report[i] < 0x7F) {
                serial += static_cast<char>(report[i]);
            }
        }
    }
    return serial;
}

std::string HidRelayBoard::Key() const {
    // Where the board was at start: a replug moves its path, not its port.
    return serial_.empty() || keyedByPath_ ? firstPath_ : serial_;
}

std::string HidRelayBoard::Description() const {
    const std::string serial = serial_.empty() ? "without serial"
                               : keyedByPath_  ? "serial " + serial_ + " (shared: known by path)"
                                               : "serial " + serial_;
    return "USB HID relay board " + serial + " at " + path_ + ", bell on channel " +
           std::to_string(bellChannel_);
}

// Runs transfer at most twice, so it must be harmless to repeat. When the board is not found,
// device_ stays null and the next call goes straight to the search.
bool HidRelayBoard::Transfer(const std::function<bool(HidFeatureDevice&)>& transfer) {
    if (device_ != nullptr && transfer(*device_)) {
        return true;
    }
    if (!reopen_) {
        return false;
    }
    device_.reset();  // the old handle first: a replugged board may come back at its path
    // The search works on a copy, so path_ still names the last known place if nothing is found.
    std::string path = path_;
    // An empty serial tells the search to go by path alone.
    device_ = reopen_(keyedByPath_ ? std::string() : serial_, path);
    if (device_ == nullptr) {
        return false;
    }
    path_ = path;
    return transfer(*device_);
}

int HidRelayBoard::SetBell(bool on) {
    // Nine bytes, the report number 0 and eight of data. Channel 2 on is 00 FF 02 and then zeros.
    Report report{};
    report[1] = on ? kSwitchOn : kSwitchOff;
    report[2] = static_cast<uint8_t>(bellChannel_);
    const bool sent = Transfer([&report](HidFeatureDevice& device) {
        return device.SendFeatureReport(report.data(), report.size()) >= 0;
    });
    return sent ? 0 : EIO;
}

bool HidRelayBoard::ReadReport(HidFeatureDevice& device, Report& report, uint8_t& number) {
    // The exclusive or swaps 0 and 1, so the number that answered last is asked first and the
    // other is the fallback. Both are worked out before the loop starts, so setting number inside
    // does not disturb it.
    for (const uint8_t asked : {number, static_cast<uint8_t>(number ^ 1)}) {
        Report answer{};
        answer[0] = asked;
        const int count = device.GetFeatureReport(answer.data(), answer.size());
        // Cleared at each attempt, so that nothing of an earlier answer is left in it.
        report.fill(0);
        report[0] = asked;
        if (count == static_cast<int>(answer.size())) {
            // The count includes the report number.
            std::copy(answer.begin() + 1, answer.end(), report.begin() + 1);
        } else if (asked != 0 && count == static_cast<int>(kReportSize)) {
            // Asked by a number the board does not know, the kernel hands the report over
            // from byte 0 on.
            std::copy(answer.begin(), answer.end() - 1, report.begin() + 1);
        } else {
            continue;
        }
        number = asked;
        return true;
    }
    return false;
}

int HidRelayBoard::ReadBell(bool& on) {
    Report report{};
    if (!Transfer([this, &report](HidFeatureDevice& device) {
            return ReadReport(device, report, reportNumber_);
        })) {
        return EIO;
    }
    // Channel 1 is the lowest bit: with states 0x04 and the bell on channel 3, the shift by 2
    // leaves 1, so the bell is on. After a failed transfer on is not touched.
    on = ((report[1 + kStatesByte] >> (bellChannel_ - 1)) & 1) != 0;
    return 0;
}

// Exactly one digit from 1 to 8 may follow the prefix: "USBRelay", "USBRelay9" and "USBRelay16"
// all give 0.
int HidRelayBoard::ChannelsOfProduct(const std::string& product) {
    const std::string prefix = kProductPrefix;
    if (product.compare(0, prefix.size(), prefix) != 0 || product.size() != prefix.size() + 1) {
        return 0;
    }
    const char digit = product.back();
    return digit >= '1' && digit <= '8' ? digit - '0' : 0;
}

// Groups first and marks afterwards, because the first board of a serial cannot know that a second
// follows. Boards without a serial are left out, as they already go by path. Each shared serial
// adds one problem, which names all its boards.
void KeySharedSerialsByPath(const std::vector<HidRelayBoard*>& boards,
                            std::vector<std::string>& problems) {
    std::map<std::string, std::vector<HidRelayBoard*>> bySerial;
    for (HidRelayBoard* board : boards) {
        if (!board->Serial().empty()) {
            bySerial[board->Serial()].push_back(board);
        }
    }
    for (const auto& [serial, sharing] : bySerial) {
        if (sharing.size() < 2) {
            continue;
        }
        std::string problem = "USB HID: the boards at";
        for (HidRelayBoard* board : sharing) {
            problem += " " + board->Path();
            board->KeyByPath();
        }
        problem += " share the serial " + serial;
        problem += ": they are placed and found again by their paths";
        problems.push_back(problem);
    }
}

namespace {

// The hidraw devices with these IDs now: path and product.
std::vector<std::pair<std::string, std::string>> ListDevices(uint16_t vendor, uint16_t product) {
    std::vector<std::pair<std::string, std::string>> list;
    hid_device_info* found = hid_enumerate(vendor, product);
    for (const hid_device_info* info = found; info != nullptr; info = info->next) {
        list.emplace_back(info->path, Narrow(info->product_string));
    }
    hid_free_enumeration(found);
    return list;
}

// Looser than ChannelsOfProduct: "USBRelay16" passes here, though its channel count comes out as
// 0.
bool IsRelayProduct(const std::string& product) {
    // Other devices share these IDs.
    return product.rfind(HidRelayBoard::kProductPrefix, 0) == 0;
}

std::vector<std::pair<std::string, std::string>> ListBoards() {
    auto list = ListDevices(HidRelayBoard::kVendorId, HidRelayBoard::kProductId);
    list.erase(std::remove_if(list.begin(), list.end(),
                              [](const auto& device) { return !IsRelayProduct(device.second); }),
               list.end());
    return list;
}

std::unique_ptr<HidFeatureDevice> OpenPath(const std::string& path) {
    hid_device* device = hid_open_path(path.c_str());
    return device == nullptr ? nullptr : std::make_unique<HidapiFeatureDevice>(device);
}

// held: the devices the boards hold now; path is the one this board held.
std::unique_ptr<HidFeatureDevice> FindAgain(const std::string& serial, std::string& path,
                                            const std::set<std::string>& held) {
    for (const auto& board : ListBoards()) {
        if (serial.empty() ? board.first != path
                           : board.first != path && held.count(board.first) != 0) {
            continue;
        }
        auto device = OpenPath(board.first);
        // The serial is read from the device itself, so each candidate has to be opened; one that
        // does not match is closed when device goes out of scope.
        if (device != nullptr && (serial.empty() || HidRelayBoard::ReadSerial(*device) == serial)) {
            path = board.first;
            return device;
        }
    }
    return nullptr;
}

}  // namespace

std::vector<std::unique_ptr<RelayBoard>> FindHidRelayBoards(int bellChannel,
                                                            std::vector<std::string>& problems) {
    std::vector<std::unique_ptr<RelayBoard>> boards;
    if (hid_init() != 0) {
        problems.push_back("USB HID: hidapi did not start");
        return boards;
    }
    // Shared ownership, because the boards keep copies of the callback after this function
    // returns.
    auto held = std::make_shared<std::set<std::string>>();
    const HidRelayBoard::Reopen reopen = [held](const std::string& serial, std::string& path) {
        const std::string before = path;
        auto device = FindAgain(serial, path, *held);
        if (device != nullptr) {
            // Erase comes before insert: for a board found at its old path both name the same
            // entry, and the other order would drop it from the set.
            held->erase(before);
            held->insert(path);
        }
        return device;
    };
    std::vector<std::unique_ptr<HidRelayBoard>> found;
    for (const auto& [path, product] : ListBoards()) {
        const int channels = HidRelayBoard::ChannelsOfProduct(product);
        // A count of 0 means the product names none, so the channel cannot be checked and the
        // board is let through. "USBRelay2" with bell channel 4 is reported and skipped.
        if (channels != 0 && bellChannel > channels) {
            std::string problem = "USB HID: " + path;
            problem += " (" + product + ") has no channel " + std::to_string(bellChannel);
            problems.push_back(problem);
            continue;
        }
        auto device = OpenPath(path);
        if (device == nullptr) {
            problems.push_back("USB HID: cannot open " + path + ": " + Narrow(hid_error(nullptr)));
            continue;
        }
        held->insert(path);
        found.push_back(
            std::make_unique<HidRelayBoard>(std::move(device), path, bellChannel, reopen));
    }
    // Plain pointers for the comparison; found still owns the boards until they are moved into the
    // result below.
    std::vector<HidRelayBoard*> all;
    all.reserve(found.size());
    for (const auto& board : found) {
        all.push_back(board.get());
    }
    KeySharedSerialsByPath(all, problems);
    std::move(found.begin(), found.end(), std::back_inserter(boards));

    // These boards are recognised by their IDs alone, with no check of product string or channel
    // count. They are reopened only at their own path, so they need no place in held.
    for (const auto& model : HidOutputRelayBoard::Models()) {
        for (const auto& device : ListDevices(model.VendorId, model.ProductId)) {
            const std::string& path = device.first;
            auto opened = OpenPath(path);
            if (opened == nullptr) {
                problems.push_back("USB HID: cannot open " + path + ": " +
                                   Narrow(hid_error(nullptr)));
                continue;
            }
            boards.push_back(std::make_unique<HidOutputRelayBoard>(
                std::move(opened), model, path, bellChannel,
                [](const std::string& at) { return OpenPath(at); }));
        }
    }
    // A device with a relay board's IDs that is none of these: say what it is, so that the
    // bare "no relay board found" is not all the operator hears.
    for (const auto& [path, product] :
         ListDevices(HidRelayBoard::kVendorId, HidRelayBoard::kProductId)) {
        if (!IsRelayProduct(product)) {
            std::string problem = "USB HID: " + path;
            problem += " (16c0:05df, product \"" + product;
            problem += "\") is not a relay board this program drives";
            problems.push_back(problem);
        }
    }
    return boards;
}
