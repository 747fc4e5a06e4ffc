/*
 * Splits milliseconds since midnight into hour, minute and second, wrapping any count into one
 * day.
 */
#include "time_of_day.h"

namespace {
constexpr long long kMsPerDay = 24LL * 60 * 60 * 1000;
}

TimeOfDay TimeOfDay::FromMillisecondsSinceMidnight(long long ms) {
    ms %= kMsPerDay;
    // The remainder keeps its sign: -1000 becomes 86399000, which is 23:59:59.
    if (ms < 0) {
        ms += kMsPerDay;
    }
    const long long seconds = ms / 1000;  // cut, never rounded
    return TimeOfDay{static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                     static_cast<int>(seconds % 60)};
}
