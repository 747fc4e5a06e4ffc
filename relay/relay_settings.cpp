/*
 * Builds the relay settings from the text of the settings file and then from environment
 * variables, which are applied last and so win. Load reads the file up to a bound and gives it to
 * Parse, which cuts each line into key and value for Apply. The environment goes through the same
 * Apply and so meets the same checks. Apply changes a setting only when its value parses;
 * otherwise it adds a line to Problems, with the text it quotes passed through Escaped.
 */
#include "relay_settings.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

// The carriage return is stripped too: Load opens the file in binary, so lines ending in CR LF
// arrive with it.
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
    // 0xC0 and 0xC1 could only begin overlong forms, and leads above 0xF4 would go past U+10FFFF.
    const size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                          : lead >= 0xE0 && lead <= 0xEF ? 3
                          : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                         : 0;
    if (length == 0 || i + length > text.size()) {
        return 0;
    }
    // The shift leaves just the lead's payload bits. For E2 82 AC the length is 3 and the mask
    // 0x0F, so code goes 0x2, 0x82, 0x20AC.
    char32_t code = lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            return 0;
        }
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    // The smallest code allowed for each length. For two bytes it is 0xA0, not 0x80, which shuts
    // out the C1 controls; for three and four it turns away overlong forms.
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
    // The limit counts bytes of the source, not of the result. A character begun before it is
    // copied whole, so a four-byte one starting at byte 79 ends at 83.
    for (; i < text.size() && i < kShown;) {
        const size_t length = PrintableLength(text, i);
        if (length != 0) {
            result.append(text, i, length);
            i += length;
            continue;
        }
        // Steps over one byte only, so a good character right after a broken sequence is still
        // shown.
        const auto byte = static_cast<unsigned char>(text[i++]);
        result += "\\x";
        result += kDigits[byte >> 4];
        result += kDigits[byte & 0x0F];
    }
    return i < text.size() ? result + "..." : result;
}

// Digits only, since stoul itself would accept signs and leading spaces. At most nine of them, so
// the value fits an unsigned long and stoul cannot throw. A value over max is still stored in
// number, so callers use it only after true.
bool ParseNumber(const std::string& text, unsigned long max, unsigned long& number) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos ||
        text.size() > 9) {
        return false;
    }
    number = std::stoul(text);
    return number <= max;
}

std::vector<std::string> Words(const std::string& text) {
    std::istringstream stream(text);
    std::vector<std::string> words;
    for (std::string word; stream >> word;) {
        words.push_back(word);
    }
    return words;
}

// The length is tested first, so the indexing stays inside the text, and target is changed only
// once all three characters have passed.
bool ParseFrame(const std::string& text, ModbusTarget& target) {
    if (text.size() != 3 || text[0] < '5' || text[0] > '8' ||
        std::string("NEO").find(text[1]) == std::string::npos ||
        (text[2] != '1' && text[2] != '2')) {
        return false;
    }
    target.DataBits = text[0] - '0';
    target.Parity = text[1];
    target.StopBits = text[2] - '0';
    return true;
}

// "DEVICE [BAUD] [FRAME] [address N]"; empty on success, else what is wrong.
std::string ParseModbusRtu(const std::string& value, ModbusTarget& target) {
    const auto words = Words(value);
    const char* const wrong = "a Modbus board is DEVICE [BAUD] [8N1] [address 1-247]";
    if (words.empty()) {
        return wrong;
    }
    target.Device = words[0];
    // i marks the first word not yet used. Each optional part moves it on only if it fits there,
    // so parts may be left out but not reordered: "/dev/ttyUSB0 8E1 address 5" skips the baud
    // rate, which keeps its default, and ends with i at 4.
    size_t i = 1;
    unsigned long number = 0;
    if (i < words.size() && ParseNumber(words[i], 4000000, number)) {
        static const unsigned long kBauds[] = {1200,  2400,  4800,   9600,  19200,
                                               38400, 57600, 115200, 230400};
        // Numbers above 4000000 do not get here: they stay unused and end in the general message.
        if (std::find(std::begin(kBauds), std::end(kBauds), number) == std::end(kBauds)) {
            return "the baud rate " + words[i] + " is not one of 1200 to 230400";
        }
        target.Baud = static_cast<int>(number);
        ++i;
    }
    if (i < words.size() && ParseFrame(words[i], target)) {
        ++i;
    }
    // 248-255 are reserved on a serial line, and libmodbus refuses them.
    if (i + 2 == words.size() && words[i] == "address" && ParseNumber(words[i + 1], 247, number) &&
        number >= 1) {
        target.Unit = static_cast<int>(number);
        i += 2;
    }
    // A word left over, such as a misspelt frame or the address 0, leaves i short of the end and
    // makes the whole value wrong.
    return i == words.size() ? std::string() : wrong;
}

// "HOST[:PORT] [unit N]"; a host with colons of its own (IPv6) goes in brackets.
std::string ParseModbusTcp(const std::string& value, ModbusTarget& target) {
    const auto words = Words(value);
    const char* const wrong = "a Modbus TCP board is HOST[:PORT] [unit 0-255]";
    if (words.empty() || (words.size() != 1 && words.size() != 3)) {
        return wrong;
    }
    std::string host = words[0];
    const auto bracket = host.find(']');
    const auto colon = host.rfind(':');
    unsigned long number = 0;
    // A colon starts a port only when it comes after any closing bracket: "[::1]:1502" gives port
    // 1502 and host ::1, while "[::1]" keeps the default port.
    if (colon != std::string::npos && (bracket == std::string::npos || colon > bracket)) {
        if (!ParseNumber(host.substr(colon + 1), 65535, number) || number == 0) {
            return wrong;
        }
        target.Port = host.substr(colon + 1);
        host.resize(colon);
    }
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    // One outer pair is gone by now, so a bracket still here is unpaired or misplaced, as in
    // "[host".
    if (host.empty() || host.find_first_of("[]") != std::string::npos) {
        return wrong;
    }
    target.Device = host;
    target.Tcp = true;
    if (words.size() == 3) {
        if (words[1] != "unit" || !ParseNumber(words[2], 255, number)) {
            return wrong;
        }
        target.Unit = static_cast<int>(number);
    }
    return std::string();
}

// where names the source in each problem: a line of the file or an environment variable. A
// repeated channel or gpio key replaces the earlier value, while serial and the two Modbus keys
// add to their lists.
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
    } else if (key == "modbus" || key == "modbus-tcp") {
        // New for each setting: parts left out keep their defaults, and a target half filled when
        // a problem turns up is dropped.
        ModbusTarget target;
        const std::string problem =
            key == "modbus" ? ParseModbusRtu(value, target) : ParseModbusTcp(value, target);
        // Tested before problem, because both parsers refuse an empty value too, with their longer
        // format message.
        if (value.empty()) {
            settings.Problems.push_back(where + ": no Modbus board named");
        } else if (problem.empty()) {
            settings.ModbusBoards.push_back(target);
        } else {
            settings.Problems.push_back(where + ": " + problem + ", not \"" + Escaped(value) +
                                        "\"");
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
    // A file that is too large is parsed as empty text, so the defaults stand and the environment
    // below still applies.
    std::istringstream lines(fileText.size() > kMaxFileSize ? std::string() : fileText);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        // Counted before blank and comment lines are skipped, so the number in a problem matches
        // the line in the file.
        ++number;
        // A '#' ends the line wherever it stands, inside a value too. Without one, find gives npos
        // and substr keeps the whole line.
        line = Trimmed(line.substr(0, line.find('#')));
        if (line.empty()) {
            continue;
        }
        std::string where = kFileName;
        where += " line " + std::to_string(number);
        // The first '=' splits, so a value may contain more of them.
        const auto equals = line.find('=');
        if (equals == std::string::npos) {
            settings.Problems.push_back(where + ": no '=' in \"" + Escaped(line) + "\"");
            continue;
        }
        Apply(settings, Trimmed(line.substr(0, equals)), Trimmed(line.substr(equals + 1)), where);
    }
    // With 13 problems the first 10 stay and an eleventh line counts 3 more. Done before the
    // environment is applied, so a problem with a variable is always named itself.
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
        // An unset variable leaves the file's setting alone. One that is set but empty is still
        // applied: for serial it clears the file's list and adds a problem.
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
    // A file shorter than the buffer makes read fail at its end, so gcount, not the stream's
    // state, tells how much arrived. For a missing file it is 0, and Parse gets empty text.
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(file.gcount() > 0 ? static_cast<size_t>(file.gcount()) : 0);
    return Parse(text, [](const char* name) { return std::getenv(name); });
}
