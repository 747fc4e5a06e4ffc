// The GPIO line through libgpiod 2.x (Debian 13): a line request made from line settings and
// a request config; the library no longer looks chips up by name, label or number.
#include <gpiod.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <utility>

#include "gpio_relay_line.h"

struct GpioRelayLine::Handle {
    gpiod_line_request* request;

    ~Handle() { gpiod_line_request_release(request); }
};

GpioRelayLine::GpioRelayLine(std::unique_ptr<Handle> handle, std::string chipName, unsigned offset)
    : handle_(std::move(handle)), chipName_(std::move(chipName)), offset_(offset) {}

GpioRelayLine::~GpioRelayLine() = default;

namespace {

bool AllDigits(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

std::string ChipLabel(const std::string& path) {
    std::string label;
    if (gpiod_chip* chip = gpiod_chip_open(path.c_str())) {
        if (gpiod_chip_info* info = gpiod_chip_get_info(chip)) {
            label = gpiod_chip_info_get_label(info);
            gpiod_chip_info_free(info);
        }
        gpiod_chip_close(chip);
    }
    return label;
}

// The device path of a chip given as 1.x's lookup took it: a path, a number, a name under
// /dev, or else the label of one of the chips there. Empty when none matches.
std::string ChipPath(const std::string& chip) {
    if (chip.find('/') != std::string::npos) {
        return chip;
    }
    if (AllDigits(chip)) {
        return "/dev/gpiochip" + chip;
    }
    if (gpiod_is_gpiochip_device(("/dev/" + chip).c_str())) {
        return "/dev/" + chip;
    }
    std::error_code failed;
    for (const auto& entry : std::filesystem::directory_iterator("/dev", failed)) {
        const std::string path = entry.path().string();
        if (gpiod_is_gpiochip_device(path.c_str()) && ChipLabel(path) == chip) {
            return path;
        }
    }
    return {};
}

// The output request of one line, low at first.
gpiod_line_request* RequestOutput(gpiod_chip* chip, unsigned offset) {
    gpiod_line_settings* settings = gpiod_line_settings_new();
    gpiod_line_config* lines = gpiod_line_config_new();
    gpiod_request_config* config = gpiod_request_config_new();
    gpiod_line_request* request = nullptr;
    if (settings != nullptr && lines != nullptr && config != nullptr &&
        gpiod_line_settings_set_direction(settings, GPIOD_LINE_DIRECTION_OUTPUT) == 0 &&
        gpiod_line_settings_set_output_value(settings, GPIOD_LINE_VALUE_INACTIVE) == 0 &&
        gpiod_line_config_add_line_settings(lines, &offset, 1, settings) == 0) {
        gpiod_request_config_set_consumer(config, "zvonar");
        request = gpiod_chip_request_lines(chip, config, lines);
    }
    const int saved = errno;
    gpiod_request_config_free(config);
    gpiod_line_config_free(lines);
    gpiod_line_settings_free(settings);
    errno = saved;
    return request;
}

}  // namespace

std::unique_ptr<GpioRelayLine> GpioRelayLine::Open(const std::string& chip, unsigned offset,
                                                   int& error) {
    errno = 0;
    const std::string path = ChipPath(chip);
    gpiod_chip* handle = path.empty() ? nullptr : gpiod_chip_open(path.c_str());
    if (handle == nullptr) {
        error = !path.empty() && errno != 0 ? errno : ENOENT;
        return nullptr;
    }
    std::string name;
    if (gpiod_chip_info* info = gpiod_chip_get_info(handle)) {
        name = gpiod_chip_info_get_name(info);
        gpiod_chip_info_free(info);
    }
    errno = 0;
    gpiod_line_request* request = RequestOutput(handle, offset);
    error = request == nullptr ? (errno != 0 ? errno : EINVAL) : 0;
    // The request keeps its own descriptor; the chip is not needed for it.
    gpiod_chip_close(handle);
    if (request == nullptr) {
        return nullptr;
    }
    if (name.empty()) {
        name = std::filesystem::path(path).filename().string();
    }
    return std::make_unique<GpioRelayLine>(std::unique_ptr<Handle>(new Handle{request}),
                                           std::move(name), offset);
}

int GpioRelayLine::SetBell(bool on) {
    const gpiod_line_value value = on ? GPIOD_LINE_VALUE_ACTIVE : GPIOD_LINE_VALUE_INACTIVE;
    return gpiod_line_request_set_value(handle_->request, offset_, value) == 0 ? 0 : errno;
}

int GpioRelayLine::ReadBell(bool& on) {
    const gpiod_line_value value = gpiod_line_request_get_value(handle_->request, offset_);
    if (value == GPIOD_LINE_VALUE_ERROR) {
        return errno;
    }
    on = value == GPIOD_LINE_VALUE_ACTIVE;
    return 0;
}
