/*
 * Checks two ways of reading a time. ParseTime takes loosely typed hour:minute:second text, and
 * each ParseCase runs through the one parameterised test below. ClockCanShow and ParseTimeText
 * judge text against a TimeFormat. Their tests build formats with the small helper functions,
 * first comparing hand-picked texts, then sending each second of the day through FormatTimeText
 * and back.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "time_formats.h"
#include "time_parse.h"

namespace {

struct ParseCase {
    std::string text;
    // Empty means that ParseTime must refuse the text.
    std::optional<TimeOfDay> expected;
};

// Control characters are spelt out so that every case has a readable test name.
void PrintTo(const ParseCase& c, std::ostream* out) {
    *out << '"';
    // Iterating as unsigned char keeps bytes above 0x7F positive, so UTF-8 text passes through
    // unchanged and only control bytes are escaped. A tab (9) splits into 0 and 9 and prints as
    // \x09.
    for (unsigned char ch : c.text) {
        if (ch < 0x20) {
            *out << "\\x"
                 << "0123456789abcdef"[ch >> 4] << "0123456789abcdef"[ch & 15];
        } else {
            *out << ch;
        }
    }
    *out << '"';
}

class TimeParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(TimeParseTest, Parses) {
    const std::optional<TimeOfDay> parsed = ParseTime(GetParam().text);
    // The assertion ends the test on a mismatch, so below it both optionals are known to be filled
    // and can be dereferenced.
    ASSERT_EQ(parsed.has_value(), GetParam().expected.has_value()) << '"' << GetParam().text << '"';
    if (parsed) {
        EXPECT_EQ(*parsed, *GetParam().expected) << GetParam().text;
    }
}

const std::optional<TimeOfDay> kNone;

// Blanks may surround each number, one digit is enough for a field, and leading zeros may run to
// any of the lengths tried here without counting as overflow.
INSTANTIATE_TEST_SUITE_P(Valid, TimeParseTest,
                         ::testing::Values(ParseCase{"8:5:00", TimeOfDay{8, 5, 0}},
                                           ParseCase{"08:0:00", TimeOfDay{8, 0, 0}},
                                           ParseCase{" 9:5 :00", TimeOfDay{9, 5, 0}},
                                           ParseCase{"  23 :  59  : 59  ", TimeOfDay{23, 59, 59}},
                                           ParseCase{"0:0:0", TimeOfDay{0, 0, 0}},
                                           ParseCase{"8:30:00", TimeOfDay{8, 30, 0}},
                                           ParseCase{
                                               "0000000000000000000008:000000000000000000005:00",
                                               TimeOfDay{8, 5, 0}}));

// Each field must be present, unsigned and in range. Blanks cannot split a number, and tabs or
// line breaks are refused where blanks would pass. The explicit length 8 keeps the trailing NUL in
// the string. The two largest wrap-around cases would pass if digits overflowed silently: 2^32 + 8
// becomes hour 8, and 2^64 + 5 becomes minute 5.
INSTANTIATE_TEST_SUITE_P(
    Invalid, TimeParseTest,
    ::testing::Values(
        ParseCase{"", kNone}, ParseCase{"24:00:00", kNone}, ParseCase{"8:60:00", kNone},
        ParseCase{"8:30:60", kNone}, ParseCase{":30:00", kNone}, ParseCase{"8::00", kNone},
        ParseCase{"8:30:", kNone}, ParseCase{"8:30", kNone}, ParseCase{"+8:30:00", kNone},
        ParseCase{"-8:30:00", kNone}, ParseCase{"8:-5:00", kNone}, ParseCase{"a8:30:00", kNone},
        ParseCase{"8:3O:00", kNone}, ParseCase{"PM 8:30:00", kNone}, ParseCase{"8:30:00 PM", kNone},
        ParseCase{"8:30:00:00", kNone}, ParseCase{"8:30:00x", kNone}, ParseCase{"8 30:00", kNone},
        ParseCase{"8:3 0:00", kNone}, ParseCase{"\t8:30:00", kNone}, ParseCase{"8:30:00\t", kNone},
        ParseCase{"8:\n30:00", kNone}, ParseCase{std::string("8:30:00\0", 8), kNone},
        ParseCase{"99999999999999999999:00:00", kNone},
        ParseCase{"4294967304:00:00", kNone},  // 2^32 + 8
        ParseCase{"8:18446744073709551621:00", kNone}));

}  // namespace

namespace {

// Only the fixed two digits of minutes and seconds separate the fields here: 83000 is 8, 30, 00.
TimeFormat NoSeparator() {
    TimeFormat f;
    f.Separator = "";
    return f;
}

TimeFormat DesignatorFirst() {
    TimeFormat f;
    f.TwentyFourHour = false;
    f.DesignatorBefore = true;
    f.AmDesignator = "午前";
    f.PmDesignator = "午後";
    return f;
}

// With an empty morning designator, a text without one means morning, while the afternoon keeps
// the default PM.
TimeFormat OnlyAfternoonMarked() {
    TimeFormat f;
    f.TwentyFourHour = false;
    f.AmDesignator = "";
    f.Separator = ".";
    return f;
}

// The formatter's output, and only that, is what the clock can show.
TEST(ClockCanShowTest, OnlyTheTextsOfTheSettingsOwnForm) {
    struct Case {
        TimeFormat format;
        const char* text;
        bool shown;
    };
    // Most refused texts differ from an accepted one in a single trait, such as the hour's leading
    // zero, the designator's case or place, or the separator.
    const Case cases[] = {
        {TimeFormat::Russian(), "8:30:00", true},
        {TimeFormat::Russian(), "13:45:00", true},
        {TimeFormat::Russian(), "08:30:00", false},
        {TimeFormat::Russian(), "8:30", false},
        {TimeFormat::Russian(), "", false},
        {TimeFormat::Russian(), " 8:30:00", false},
        {TimeFormat::Russian(), "8:30:00 AM", false},
        {LeadingZeroFormat(), "09:45:00", true},
        {LeadingZeroFormat(), "9:45:00", false},
        {TwelveHourFormat(), "08:30:00 AM", true},
        {TwelveHourFormat(), "02:00:00 PM", true},
        {TwelveHourFormat(), "12:00:00 PM", true},
        {TwelveHourFormat(), "12:30:00 AM", true},
        {TwelveHourFormat(), "8:30:00 AM", false},
        {TwelveHourFormat(), "08:30:00", false},
        {TwelveHourFormat(), "08:30:00 am", false},
        {TwelveHourFormat(), "14:00:00 PM", false},
        {TwelveHourFormat(), "00:30:00 AM", false},
        {TwelveHourFormat(), "AM 08:30:00", false},
        {NoSeparator(), "83000", true},
        {NoSeparator(), "134500", true},
        {NoSeparator(), "8:30:00", false},
        {DesignatorFirst(), "午前 8:30:00", true},
        {DesignatorFirst(), "8:30:00 午前", false},
        {OnlyAfternoonMarked(), "8.30.00", true},
        {OnlyAfternoonMarked(), "2.00.00 PM", true},
        {OnlyAfternoonMarked(), "8:30:00", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ClockCanShow(c.text, c.format), c.shown) << '"' << c.text << '"';
    }
}

// Every second of the day under each settings: the parse reads what the formatter wrote.
TEST(ClockCanShowTest, ReadsBackEveryTextTheFormatterWrites) {
    for (const TimeFormat& format : {TimeFormat::Russian(), LeadingZeroFormat(), TwelveHourFormat(),
                                     NoSeparator(), DesignatorFirst(), OnlyAfternoonMarked()}) {
        for (int s = 0; s < 24 * 3600; ++s) {
            // For s = 49500 this gives 13, then 825 % 60 = 45, then 0: 13:45:00.
            const TimeOfDay time{s / 3600, s / 60 % 60, s % 60};
            const std::string text = FormatTimeText(format, time);
            const std::optional<TimeOfDay> read = ParseTimeText(text, format);
            // Asserting rather than expecting stops at the first bad second instead of reporting
            // thousands, and protects the dereference below.
            ASSERT_TRUE(read.has_value()) << text;
            ASSERT_EQ(*read, time) << text;
        }
    }
}

}  // namespace
