/*
 * Builds the clock's time text from a time of day and the settings. ParseTimeText's callers
 * compare against this exact form, so a change here also changes which stored slots can ring.
 */
#include "time_format.h"

#include <cstddef>

namespace {

// The length of the UTF-8 sequence that starts with this byte; a stray byte counts as one.
std::size_t SequenceLength(unsigned char lead) {
    if (lead >= 0xF0 && lead < 0xF8) {
        return 4;
    }
    if (lead >= 0xE0 && lead < 0xF0) {
        return 3;
    }
    if (lead >= 0xC0 && lead < 0xE0) {
        return 2;
    }
    return 1;
}

void AppendTwoDigits(std::string& out, int value) {
    out += static_cast<char>('0' + value / 10);
    out += static_cast<char>('0' + value % 10);
}

}  // namespace

TimeFormat TimeFormat::Russian() {
    return TimeFormat{};
}

std::string TimeFormat::SeparatorCharacter() const {
    if (Separator.empty()) {
        return {};
    }
    // Cuts by bytes, so a separator of several bytes stays whole; substr stops at the end if the
    // text is shorter.
    return Separator.substr(0, SequenceLength(static_cast<unsigned char>(Separator[0])));
}

std::string FormatTimeText(const TimeFormat& format, const TimeOfDay& time) {
    int hour = time.Hour;
    // Stays null on a 24-hour clock, which is how the end of the function knows to add nothing.
    const std::string* designator = nullptr;
    if (!format.TwentyFourHour) {
        designator = time.Hour < 12 ? &format.AmDesignator : &format.PmDesignator;
        // Hour 0 becomes 12 with the morning designator, 12 stays 12 and 13 becomes 1 with the
        // afternoon one.
        hour %= 12;
        if (hour == 0) {
            hour = 12;
        }
    }
    const std::string separator = format.SeparatorCharacter();

    std::string text;
    if (format.LeadingZero || hour >= 10) {
        AppendTwoDigits(text, hour);
    } else {
        text += static_cast<char>('0' + hour);
    }
    text += separator;
    AppendTwoDigits(text, time.Minute);
    text += separator;
    AppendTwoDigits(text, time.Second);

    // An empty designator brings no blank with it.
    if (designator != nullptr && !designator->empty()) {
        text = format.DesignatorBefore ? *designator + " " + text : text + " " + *designator;
    }
    return text;
}
