/*
 * Switches the bell channel of write-only USB relay boards by building a short output report and
 * sending it through a HidFeatureDevice. SetBell gets the bytes from Report, tries the device it
 * holds, and on failure opens the same path again and sends once more. The device pointer may be
 * null between calls, after a reopening that failed, and the next SetBell then starts with a new
 * attempt to open.
 */
#include "hid_output_relay_board.h"

#include <cerrno>
#include <utility>

const std::vector<HidOutputRelayBoard::Model>& HidOutputRelayBoard::Models() {
    static const std::vector<Model> models = {
        {Family::Lcus, 0x5131, 0x2007, "lcus_hid"},
        {Family::Ch551g, 0x0519, 0x2018, "CH551G"},
    };
    return models;
}

HidOutputRelayBoard::HidOutputRelayBoard(std::unique_ptr<HidFeatureDevice> device,
                                         const Model& model, std::string path, int bellChannel,
                                         Reopen reopen)
    : device_(std::move(device)),
      model_(model),
      path_(std::move(path)),
      bellChannel_(bellChannel),
      reopen_(std::move(reopen)) {}

// Channel 2 on gives 00 A0 02 01 A3 for Lcus, where A3 is A0 + 02 + 01, and 00 F2 for Ch551g; off
// gives 00 A0 02 00 A2 and 00 02. The cast keeps the low byte of the sum.
std::vector<uint8_t> HidOutputRelayBoard::Report(Family family, int channel, bool on) {
    const auto ch = static_cast<uint8_t>(channel);
    if (family == Family::Ch551g) {
        return {0x00, static_cast<uint8_t>(on ? 0xF0 + ch : ch)};
    }
    const uint8_t state = on ? 1 : 0;
    return {0x00, 0xA0, ch, state, static_cast<uint8_t>(0xA0 + ch + state)};
}

std::string HidOutputRelayBoard::Description() const {
    return std::string("USB HID relay board ") + model_.Name + " at " + path_ +
           ", bell on channel " + std::to_string(bellChannel_) +
           " (not readable: the port keeps what was written)";
}

int HidOutputRelayBoard::SetBell(bool on) {
    const auto report = Report(model_.Kind, bellChannel_, on);
    const auto send = [&report](HidFeatureDevice& device) {
        return device.WriteOutputReport(report.data(), report.size()) >= 0;
    };
    if (device_ != nullptr && send(*device_)) {
        return 0;
    }
    // Without a reopen function the device is kept, and the next call tries it again.
    if (!reopen_) {
        return EIO;
    }
    device_.reset();  // the old handle first: a replugged board may come back at its path
    device_ = reopen_(path_);
    return device_ != nullptr && send(*device_) ? 0 : EIO;
}

// Leaves on untouched; CanReadBack tells callers beforehand that there is nothing to read.
int HidOutputRelayBoard::ReadBell(bool& /*on*/) {
    return ENOTSUP;
}
