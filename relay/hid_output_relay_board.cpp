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
    : FDevice(std::move(device)),
      FModel(model),
      FPath(std::move(path)),
      FBellChannel(bellChannel),
      FReopen(std::move(reopen)) {}

std::vector<uint8_t> HidOutputRelayBoard::Report(Family family, int channel, bool on) {
    const auto ch = static_cast<uint8_t>(channel);
    if (family == Family::Ch551g) {
        return {0x00, static_cast<uint8_t>(on ? 0xF0 + ch : ch)};
    }
    const uint8_t state = on ? 1 : 0;
    return {0x00, 0xA0, ch, state, static_cast<uint8_t>(0xA0 + ch + state)};
}

std::string HidOutputRelayBoard::Description() const {
    return std::string("USB HID relay board ") + FModel.Name + " at " + FPath +
           ", bell on channel " + std::to_string(FBellChannel) +
           " (not readable: the port keeps what was written)";
}

int HidOutputRelayBoard::SetBell(bool on) {
    const auto report = Report(FModel.Kind, FBellChannel, on);
    const auto send = [&report](HidFeatureDevice& device) {
        return device.WriteOutputReport(report.data(), report.size()) >= 0;
    };
    if (FDevice != nullptr && send(*FDevice)) {
        return 0;
    }
    if (!FReopen) {
        return EIO;
    }
    FDevice.reset();  // the old handle first: a replugged board may come back at its path
    FDevice = FReopen(FPath);
    return FDevice != nullptr && send(*FDevice) ? 0 : EIO;
}

int HidOutputRelayBoard::ReadBell(bool& /*on*/) {
    return ENOTSUP;
}
