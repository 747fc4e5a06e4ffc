/*
 * Checks how a TimeFormat becomes text and where its settings come from. The first table feeds
 * hand-built formats to FormatTimeText. The second converts POSIX time patterns with
 * TimeFormatFromPosix and judges the result by the text it produces, so both tables depend on the
 * same formatter. Separate tests cover the conversion from milliseconds and the settings read from
 * the process environment.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

#include "locale_time_format.h"
#include "time_format.h"
#include "time_of_day.h"

namespace {

TimeFormat TwelveHour(bool before, bool leadingZero = false) {
    TimeFormat format;
    format.TwentyFourHour = false;
    format.DesignatorBefore = before;
    format.LeadingZero = leadingZero;
    return format;
}

TimeFormat WithSeparator(const std::string& separator) {
    TimeFormat format;
    format.Separator = separator;
    return format;
}

// The name becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits or underscores.
struct TextCase {
    const char* name;
    TimeFormat format;
    TimeOfDay time;
    const char* expected;
};

// GoogleTest finds PrintTo through the argument's namespace, so it has to stay beside TextCase.
void PrintTo(const TextCase& c, std::ostream* out) {
    *out << c.name;
}

class TimeTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(TimeTextTest, Formats) {
    EXPECT_EQ(FormatTimeText(GetParam().format, GetParam().time), GetParam().expected);
}

TimeFormat LeadingZero() {
    TimeFormat format;
    format.LeadingZero = true;
    return format;
}

// Without designators the text must end at the seconds, with no blank left over.
TimeFormat NoDesignators() {
    TimeFormat format = TwelveHour(false);
    format.AmDesignator.clear();
    format.PmDesignator.clear();
    return format;
}

// On the twelve-hour clock hour 0 and hour 12 both show as 12, and 13 shows as 1. Leading zero
// affects the hour alone, so minutes and seconds keep two digits and an empty separator gives
// 80500. Only the separator's first character is used, counted as a whole UTF-8 character of two
// or four bytes rather than as one byte.
INSTANTIATE_TEST_SUITE_P(
    Cases, TimeTextTest,
    ::testing::Values(
        TextCase{"RussianMorning", TimeFormat::Russian(), {8, 5, 0}, "8:05:00"},
        TextCase{"RussianAfternoon", TimeFormat::Russian(), {13, 45, 0}, "13:45:00"},
        TextCase{"RussianMidnight", TimeFormat::Russian(), {0, 0, 7}, "0:00:07"},
        TextCase{"LeadingZero", LeadingZero(), {8, 5, 0}, "08:05:00"},
        TextCase{"LeadingZeroTwoDigits", LeadingZero(), {13, 45, 0}, "13:45:00"},
        TextCase{"TwelveAtMidnight", TwelveHour(false), {0, 0, 0}, "12:00:00 AM"},
        TextCase{"TwelveAtNoon", TwelveHour(false), {12, 0, 0}, "12:00:00 PM"},
        TextCase{"BeforeNoon", TwelveHour(false), {11, 59, 59}, "11:59:59 AM"},
        TextCase{"Afternoon", TwelveHour(false), {13, 45, 0}, "1:45:00 PM"},
        TextCase{"DesignatorBefore", TwelveHour(true), {13, 45, 0}, "PM 1:45:00"},
        TextCase{"DesignatorBeforeZero", TwelveHour(true, true), {8, 5, 0}, "AM 08:05:00"},
        TextCase{"EmptyDesignatorNoBlank", NoDesignators(), {13, 45, 0}, "1:45:00"},
        TextCase{"EmptySeparator", WithSeparator(""), {8, 5, 0}, "80500"},
        TextCase{"FirstCharacterOnly", WithSeparator(".-"), {8, 5, 0}, "8.05.00"},
        TextCase{
            "MultiByteSeparator", WithSeparator("\u00b7\u00b7x"), {8, 5, 0}, "8\u00b705\u00b700"},
        TextCase{"FourByteSeparator",
                 WithSeparator("\U0001F514!"),
                 {8, 5, 0},
                 "8\U0001F51405\U0001F51400"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TimeOfDayTest, CutsMillisecondsNeverRounds) {
    // The sum is 29,159,999 ms, one short of 8:06:00, so rounding would give the wrong minute.
    EXPECT_EQ(TimeOfDay::FromMillisecondsSinceMidnight(((8 * 60 + 5) * 60 + 59) * 1000LL + 999),
              (TimeOfDay{8, 5, 59}));
    EXPECT_EQ(TimeOfDay::FromMillisecondsSinceMidnight(24LL * 3600 * 1000 - 1),
              (TimeOfDay{23, 59, 59}));
    // A full day, 86,400,000 ms, wraps to midnight instead of giving hour 24.
    EXPECT_EQ(TimeOfDay::FromMillisecondsSinceMidnight(24LL * 3600 * 1000), (TimeOfDay{0, 0, 0}));
}

struct PosixCase {
    const char* name;
    const char* tFmt;
    const char* am;
    const char* pm;
    const char* morning;    // 8:30:00
    const char* afternoon;  // 20:05:00
};

void PrintTo(const PosixCase& c, std::ostream* out) {
    *out << c.tFmt;
}

class PosixFormatTest : public ::testing::TestWithParam<PosixCase> {};

// Two times are enough to tell the settings apart: 8:30 shows whether the hour is padded, and
// 20:05 shows the twelve-hour clock and the afternoon designator.
TEST_P(PosixFormatTest, MapsOntoSettings) {
    const PosixCase& c = GetParam();
    const TimeFormat format = TimeFormatFromPosix(c.tFmt, c.am, c.pm);
    EXPECT_EQ(FormatTimeText(format, {8, 30, 0}), c.morning);
    EXPECT_EQ(FormatTimeText(format, {20, 5, 0}), c.afternoon);
}

// %T stands for %H:%M:%S. %k and %l, like the dash flag, turn the leading zero off, and %P lowers
// the designators. A literal percent sign is dropped, and a pattern without seconds still yields a
// text with them.
INSTANTIATE_TEST_SUITE_P(
    Cases, PosixFormatTest,
    ::testing::Values(
        PosixCase{"C", "%H:%M:%S", "AM", "PM", "08:30:00", "20:05:00"},
        PosixCase{"Russian", "%T", "", "", "08:30:00", "20:05:00"},
        PosixCase{"Ampm", "%r", "AM", "PM", "08:30:00 AM", "08:05:00 PM"},
        PosixCase{"NoPadTwelve", "%l:%M:%S %p", "AM", "PM", "8:30:00 AM", "8:05:00 PM"},
        PosixCase{"DesignatorFirst", "%p %I:%M:%S", "\uc624\uc804", "\uc624\ud6c4",
                  "\uc624\uc804 08:30:00", "\uc624\ud6c4 08:05:00"},
        PosixCase{"LowerDesignator", "%I:%M:%S %P", "AM", "PM", "08:30:00 am", "08:05:00 pm"},
        PosixCase{"DotsNoPad", "%k.%M.%S", "", "", "8.30.00", "20.05.00"},
        PosixCase{"DashFlag", "%-H:%M:%S", "", "", "8:30:00", "20:05:00"},
        PosixCase{"NoSeparator", "%H%M%S", "", "", "083000", "200500"},
        PosixCase{"PercentLiteral", "%%%H:%M", "", "", "08:30:00", "20:05:00"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LocaleTimeFormatTest, CLocaleGivesLeadingZero) {
    // LC_ALL overrides LC_TIME and LANG, so the result does not depend on the machine's settings.
    // The variable stays set for later tests in this process.
    ASSERT_EQ(setenv("LC_ALL", "C", 1), 0);
    EXPECT_EQ(FormatTimeText(TimeFormatFromLocale(), {8, 30, 0}), "08:30:00");
    EXPECT_EQ(FormatShortDate(2024, 3, 5), "03/05/24");
    EXPECT_STREQ(setlocale(LC_TIME, nullptr), "C");  // the process's own locale is left alone
}

}  // namespace
