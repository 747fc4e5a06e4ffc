#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "next_bell.h"
#include "time_format.h"

namespace {

// 8:30 and 9:15 ring, 9:00 is off; "09:40:00" is not in the form the clock shows without a
// leading zero, so it never rings there.
std::vector<SlotTime> Slots() {
    return {{"9:15:00", true},  {"8:30:00", true}, {"9:00:00", false},
            {"09:40:00", true}, {"", true},        {"nonsense", true}};
}

TEST(NextBellTest, TheLineNamesTodaysTimetableAndItsNextRing) {
    const std::optional<std::string> main = "Основное";
    struct Case {
        std::optional<std::string> timetable;
        TimeOfDay now;
        const char* line;
    };
    const Case cases[] = {
        {main, {0, 0, 0}, "Сегодня: Основное. Следующий звонок в 8:30:00."},
        {main, {8, 29, 59}, "Сегодня: Основное. Следующий звонок в 8:30:00."},
        // A ring that has begun this second is not the next one.
        {main, {8, 30, 0}, "Сегодня: Основное. Следующий звонок в 9:15:00."},
        // The slot that is off is passed over.
        {main, {8, 45, 0}, "Сегодня: Основное. Следующий звонок в 9:15:00."},
        {main, {9, 15, 0}, "Сегодня: Основное. Больше звонков сегодня нет."},
        {main, {23, 59, 59}, "Сегодня: Основное. Больше звонков сегодня нет."},
        {std::nullopt, {7, 0, 0}, "Сегодня: без звонков."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TodayLine(c.timetable, Slots(), c.now, TimeFormat::Russian()), c.line)
            << c.now.Hour << ":" << c.now.Minute << ":" << c.now.Second;
    }
}

TEST(NextBellTest, OnlyTextsTheClockShowsCount) {
    TimeFormat leadingZero = TimeFormat::Russian();
    leadingZero.LeadingZero = true;
    // Under a leading zero only "09:40:00" is the clock's text.
    EXPECT_EQ(TodayLine("Основное", Slots(), {8, 0, 0}, leadingZero),
              "Сегодня: Основное. Следующий звонок в 09:40:00.");

    TimeFormat twelveHour = TimeFormat::Russian();
    twelveHour.TwentyFourHour = false;
    const std::vector<SlotTime> afternoon = {{"2:05:00 PM", true}, {"14:10:00", true}};
    EXPECT_EQ(TodayLine("Основное", afternoon, {13, 0, 0}, twelveHour),
              "Сегодня: Основное. Следующий звонок в 2:05:00 PM.");
    EXPECT_EQ(NextBell(afternoon, {13, 0, 0}, TimeFormat::Russian()), (TimeOfDay{14, 10, 0}));
}

}  // namespace
