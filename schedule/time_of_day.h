#pragma once

// A time of day to the second; the milliseconds are cut off, never rounded.
struct TimeOfDay {
    int Hour = 0;    // 0..23
    int Minute = 0;  // 0..59
    int Second = 0;  // 0..59

    static TimeOfDay FromMillisecondsSinceMidnight(long long ms);
    friend bool operator==(const TimeOfDay&, const TimeOfDay&) = default;
};
