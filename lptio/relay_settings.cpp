#include "relay_settings.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return std::string();
    }
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

bool ParseNumber(const std::string& text, unsigned long max, unsigned long& number) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos ||
        text.size() > 9) {
        return false;
    }
    number = std::stoul(text);
    return number <= max;
}

void Apply(RelaySettings& settings, const std::string& key, const std::string& value,
           const std::string& where) {
    if (key == "channel") {
        unsigned long channel = 0;
        if (ParseNumber(value, 8, channel) && channel >= 1) {
            settings.BellChannel = static_cast<int>(channel);
        } else {
            settings.Problems.push_back(where + ": the channel is 1 to 8, not \"" + value + "\"");
        }
    } else if (key == "serial") {
        if (value.empty()) {
            settings.Problems.push_back(where + ": no serial device named");
        } else {
            settings.SerialDevices.push_back(value);
        }
    } else if (key == "gpio") {
        const auto colon = value.rfind(':');
        unsigned long line = 0;
        if (colon == std::string::npos || colon == 0 ||
            !ParseNumber(value.substr(colon + 1), 0xFFFF, line)) {
            settings.Problems.push_back(where + ": the GPIO line is CHIP:LINE, not \"" + value +
                                        "\"");
        } else {
            settings.GpioChip = value.substr(0, colon);
            settings.GpioLine = static_cast<unsigned>(line);
        }
    } else {
        settings.Problems.push_back(where + ": unknown setting \"" + key + "\"");
    }
}

}  // namespace

RelaySettings RelaySettings::Parse(const std::string& fileText,
                                   const std::function<const char*(const char*)>& environment) {
    RelaySettings settings;
    std::istringstream lines(fileText);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        line = Trimmed(line.substr(0, line.find('#')));
        if (line.empty()) {
            continue;
        }
        std::string where = kFileName;
        where += " line " + std::to_string(number);
        const auto equals = line.find('=');
        if (equals == std::string::npos) {
            settings.Problems.push_back(where + ": no '=' in \"");
            settings.Problems.back() += line + "\"";
            continue;
        }
        Apply(settings, Trimmed(line.substr(0, equals)), Trimmed(line.substr(equals + 1)), where);
    }

    const struct {
        const char* Variable;
        const char* Key;
    } overrides[] = {{"ZVONAR_RELAY_CHANNEL", "channel"},
                     {"ZVONAR_RELAY_SERIAL", "serial"},
                     {"ZVONAR_RELAY_GPIO", "gpio"}};
    for (const auto& entry : overrides) {
        const char* value = environment(entry.Variable);
        if (value == nullptr) {
            continue;
        }
        if (std::string(entry.Key) == "serial") {
            settings.SerialDevices.clear();  // the launcher's choice replaces the file's
        }
        Apply(settings, entry.Key, Trimmed(value), entry.Variable);
    }
    return settings;
}

RelaySettings RelaySettings::Load() {
    std::ifstream file(kFileName);
    std::ostringstream text;
    text << file.rdbuf();
    return Parse(file ? text.str() : std::string(),
                 [](const char* name) { return std::getenv(name); });
}
