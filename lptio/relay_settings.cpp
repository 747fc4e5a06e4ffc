#include "relay_settings.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return std::string();
    }
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// The length of the UTF-8 sequence of a printable character at text[i], 0 for anything else:
// terminal controls (ESC, C1) and broken sequences must not reach the terminal raw.
size_t PrintableLength(const std::string& text, size_t i) {
    const auto byte = [&text](size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char lead = byte(i);
    if (lead >= 0x20 && lead < 0x7F) {
        return 1;
    }
    const size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                          : lead >= 0xE0 && lead <= 0xEF ? 3
                          : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                         : 0;
    if (length == 0 || i + length > text.size()) {
        return 0;
    }
    char32_t code = lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            return 0;
        }
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    const char32_t least[] = {0, 0, 0xA0, 0x800, 0x10000};
    const bool valid =
        code >= least[length] && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
    return valid ? length : 0;
}

// Shown as read, control bytes as \xNN, and cut short: a line of a wrong file may be long.
std::string Escaped(const std::string& text) {
    constexpr size_t kShown = 80;
    static const char kDigits[] = "0123456789abcdef";
    std::string result;
    size_t i = 0;
    for (; i < text.size() && i < kShown;) {
        const size_t length = PrintableLength(text, i);
        if (length != 0) {
            result.append(text, i, length);
            i += length;
            continue;
        }
        const auto byte = static_cast<unsigned char>(text[i++]);
        result += "\\x";
        result += kDigits[byte >> 4];
        result += kDigits[byte & 0x0F];
    }
    return i < text.size() ? result + "..." : result;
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
            settings.Problems.push_back(where + ": the channel is 1 to 8, not \"" + Escaped(value) +
                                        "\"");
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
            settings.Problems.push_back(where + ": the GPIO line is CHIP:LINE, not \"" +
                                        Escaped(value) + "\"");
        } else {
            settings.GpioChip = value.substr(0, colon);
            settings.GpioLine = static_cast<unsigned>(line);
        }
    } else {
        settings.Problems.push_back(where + ": unknown setting \"" + Escaped(key) + "\"");
    }
}

}  // namespace

RelaySettings RelaySettings::Parse(const std::string& fileText,
                                   const std::function<const char*(const char*)>& environment) {
    RelaySettings settings;
    if (fileText.size() > kMaxFileSize) {
        settings.Problems.push_back(std::string(kFileName) + " is larger than 64 KiB: not read");
    }
    std::istringstream lines(fileText.size() > kMaxFileSize ? std::string() : fileText);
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
            settings.Problems.push_back(where + ": no '=' in \"" + Escaped(line) + "\"");
            continue;
        }
        Apply(settings, Trimmed(line.substr(0, equals)), Trimmed(line.substr(equals + 1)), where);
    }
    if (settings.Problems.size() > kMaxProblems) {
        const size_t more = settings.Problems.size() - kMaxProblems;
        settings.Problems.resize(kMaxProblems);
        settings.Problems.push_back(std::string(kFileName) + ": " + std::to_string(more) +
                                    " more lines not understood");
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
    std::ifstream file(kFileName, std::ios::binary);
    // One byte past the bound is enough to know the file is too large.
    std::string text(kMaxFileSize + 1, '\0');
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(file.gcount() > 0 ? static_cast<size_t>(file.gcount()) : 0);
    return Parse(text, [](const char* name) { return std::getenv(name); });
}
