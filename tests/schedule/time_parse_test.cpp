#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "time_parse.h"

namespace {

struct ParseCase {
    std::string text;
    std::optional<TimeOfDay> expected;
};

// Control characters are spelt out so that every case has a readable test name.
void PrintTo(const ParseCase& c, std::ostream* out) {
    *out << '"';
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
    ASSERT_EQ(parsed.has_value(), GetParam().expected.has_value()) << '"' << GetParam().text << '"';
    if (parsed) {
        EXPECT_EQ(*parsed, *GetParam().expected) << GetParam().text;
    }
}

const std::optional<TimeOfDay> kNone;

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
