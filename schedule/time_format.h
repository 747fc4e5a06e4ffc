#pragma once

#include <string>

#include "time_of_day.h"

// The settings from which every time text is made.
struct TimeFormat {
    bool LeadingZero = false;    // the hour always has two digits
    bool TwentyFourHour = true;  // hours 0..23; otherwise 12, 1..11 with a designator
    std::string AmDesignator = "AM";
    std::string PmDesignator = "PM";
    bool DesignatorBefore = false;  // the designator and one blank stand before the time
    // The first character (UTF-8 code point) is the separator; an empty text gives none.
    std::string Separator = ":";

    // What stands between the numbers: the separator's first character, or nothing.
    std::string SeparatorCharacter() const;

    friend bool operator==(const TimeFormat&, const TimeFormat&) = default;

    // No leading zero, 24-hour clock, ":" - the settings the timetable texts are written for.
    static TimeFormat Russian();
};

// The one formatter of time texts: hour, separator, two-digit minutes, separator, two-digit
// seconds, with the designator where the settings ask for one.
std::string FormatTimeText(const TimeFormat& format, const TimeOfDay& time);
