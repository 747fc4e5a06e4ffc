// The formatter with any settings and any time of day: no crash, and the text holds the
// parts the settings ask for, and reads back where it can.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "time_format.h"
#include "time_parse.h"

namespace {

bool HasDigitOrBlank(std::string_view text) {
    for (const char c : text) {
        if (c == ' ' || (c >= '0' && c <= '9')) {
            return true;
        }
    }
    return false;
}

// No digit in the separator, and neither digit nor blank in a designator.
bool Distinct(const TimeFormat& format) {
    const std::string separator = format.SeparatorCharacter();
    return !(separator.size() == 1 && separator[0] >= '0' && separator[0] <= '9') &&
           !HasDigitOrBlank(format.AmDesignator) && !HasDigitOrBlank(format.PmDesignator);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    TimeFormat format;
    format.LeadingZero = input.ConsumeBool();
    format.TwentyFourHour = input.ConsumeBool();
    format.DesignatorBefore = input.ConsumeBool();
    format.AmDesignator = input.ConsumeRandomLengthString(16);
    format.PmDesignator = input.ConsumeRandomLengthString(16);
    format.Separator = input.ConsumeRandomLengthString(8);
    const long long ms = input.ConsumeIntegral<long long>();
    const TimeOfDay time = TimeOfDay::FromMillisecondsSinceMidnight(ms);
    if (time.Hour < 0 || time.Hour > 23 || time.Minute < 0 || time.Minute > 59 || time.Second < 0 ||
        time.Second > 59) {
        __builtin_trap();
    }

    const std::string text = FormatTimeText(format, time);
    // hour (1 or 2), two separators (0..4 bytes each), minutes and seconds, a designator.
    const size_t longest = 2 + 4 + 2 + 4 + 2 + 1 + 16;
    if (text.size() < 5 || text.size() > longest) {
        __builtin_trap();
    }
    // The settings of the timetable's texts read back as the same time.
    if (format.TwentyFourHour && format.Separator.substr(0, 1) == ":") {
        const auto parsed = ParseTime(text);
        if (!parsed || !(*parsed == time)) {
            __builtin_trap();
        }
    }
    // What the clock shows is a text a slot can ring at, wherever its parts cannot be taken
    // for one another.
    if (Distinct(format) && !ClockCanShow(text, format)) {
        __builtin_trap();
    }
    return 0;
}
