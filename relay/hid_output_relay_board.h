#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hid_relay_board.h"
#include "relay_board.h"

// A USB HID relay board switched by output reports, one family or the other:
//   lcus_hid (5131:2007)  {0xA0, n, state, sum}, sum the low byte of the three before it
//   CH551G   (0519:2018)  {0xF0 + n} on, {n} off
// Neither reports its relays, so the platform keeps the last value written. The board is
// known by its path and opened there again after a failure.
class HidOutputRelayBoard : public RelayBoard {
  public:
    enum class Family { Lcus, Ch551g };
    struct Model {
        Family Kind;
        uint16_t VendorId;
        uint16_t ProductId;
        const char* Name;
    };
    static const std::vector<Model>& Models();

    using Reopen = std::function<std::unique_ptr<HidFeatureDevice>(const std::string& path)>;

    HidOutputRelayBoard(std::unique_ptr<HidFeatureDevice> device, const Model& model,
                        std::string path, int bellChannel, Reopen reopen = {});

    // The output report, report number 0 first, as hidapi takes it.
    static std::vector<uint8_t> Report(Family family, int channel, bool on);

    std::string Key() const override { return path_; }
    std::string Description() const override;
    int SetBell(bool on) override;
    bool CanReadBack() const override { return false; }
    int ReadBell(bool& on) override;

  private:
    std::unique_ptr<HidFeatureDevice> device_;
    Model model_;
    std::string path_;
    int bellChannel_;
    Reopen reopen_;
};
