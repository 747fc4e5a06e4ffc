#pragma once

#include "time_format.h"

// Time settings of other machines than the Russian ones the timetable is written for.

// As en_US writes it: 08:30:00 AM.
inline TimeFormat TwelveHourFormat() {
    TimeFormat f;
    f.LeadingZero = true;
    f.TwentyFourHour = false;
    return f;
}

// Windows's HH:mm:ss: 09:45:00.
inline TimeFormat LeadingZeroFormat() {
    TimeFormat f;
    f.LeadingZero = true;
    return f;
}
