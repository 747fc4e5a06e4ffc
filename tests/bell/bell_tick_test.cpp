#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ado_connection.h"
#include "ado_table.h"
#include "bell_tick.h"
#include "bell_tick_history.h"
#include "time_format.h"
#include "ui_test_support.h"

namespace {

const QDate kDay(2024, 3, 5);

// The tick's decision alone, against a real store and a recorded bell line.
class BellTickTest : public ::testing::Test {
  protected:
    void Open(const Timetable& timetable) {
        WriteDatabase(timetable);
        times.Open();
        flags.Open();
    }
    // Every slot at 7:00:00 and silent, but the enabled slots given.
    void OpenWithEnabledSlots(const std::vector<std::pair<size_t, const char*>>& enabled) {
        Timetable t;
        t.times.fill("7:00:00");
        for (const auto& [index, text] : enabled) {
            t.times.at(index) = text;
            t.flags.at(index) = true;
        }
        Open(t);
    }
    void Tick(const QDateTime& now) {
        TBellTickActions actions;
        actions.TimeText = [this](const QTime& time) {
            return QString::fromStdString(
                FormatTimeText(format, TimeOfDay{time.hour(), time.minute(), time.second()}));
        };
        actions.LineIsOn = [this] { return on; };
        actions.ToggleLine = [this] {
            on = !on;
            log.push_back(on ? "on" : "off");
        };
        actions.ShowStatus = [this](const QString& text) {
            status = text.toStdString();
            log.push_back(status);
        };
        actions.ClearOtherPorts = [this] { ++clears; };
        RunBellTick(now, times, flags, history, actions);
    }
    void Tick(int h, int m, int s, const QDate& day = kDay) {
        Tick(QDateTime(day, QTime(h, m, s)));
    }
    // Ticks every second from `from` on, until the line is off; the time text it went off at.
    std::string TickUntilOff(const QTime& from) {
        for (QTime t = from; t.isValid() && t < from.addSecs(120); t = t.addSecs(1)) {
            Tick(QDateTime(kDay, t));
            if (!on) {
                return t.toString(QStringLiteral("H:mm:ss")).toStdString();
            }
        }
        return "still on";
    }

    TWorkingFolder folder;
    TADOConnection connection{"Baza.db"};
    TADOTable times{"ADOTable1", connection, "zvon"};
    TADOTable flags{"ADOTable2", connection, "vkl"};
    TimeFormat format = TimeFormat::Russian();
    TBellTickHistory history;
    bool on = false;
    int clears = 0;
    std::string status;
    std::vector<std::string> log;
};

TEST_F(BellTickTest, StartCheckComesBeforeStopCheckAtEverySlot) {
    // A slot put into the store with "1" as its seventh character rings and stops at once;
    // the later slots' stop checks find the line clear.
    OpenWithEnabledSlots({{1, "8:30:01"}});
    on = true;  // left set: the first slot's stop check clears it
    Tick(8, 30, 1);
    ASSERT_GE(log.size(), 5u);
    EXPECT_EQ(
        std::vector<std::string>(log.begin(), log.begin() + 5),
        (std::vector<std::string>{"окончание звонка", "off", "8:30:01", "on", "окончание звонка"}));
    EXPECT_EQ(log.at(5), "off");
    EXPECT_FALSE(on);
    EXPECT_EQ(log.back(), "окончание звонка");
    EXPECT_EQ(clears, 1);
}

TEST_F(BellTickTest, SlotTextMatchesTheClockCaseIncluded) {
    // 12-hour designators: a slot stored as "am" is not the clock's "AM".
    format.TwentyFourHour = false;
    OpenWithEnabledSlots({{0, "8:30:00 am"}});
    Tick(8, 30, 0);
    EXPECT_FALSE(on);
    EXPECT_TRUE(log.empty());
}

TEST_F(BellTickTest, NoColumnsNoWork) {
    Timetable t;
    Open(t);
    times.Close();
    Tick(8, 31, 2);
    EXPECT_TRUE(log.empty());
}

// The last tick before a stall at 8:29:58, the first after it, and what that tick does with
// the 8:30:00 slot: a late ring ends at the next stop second after the tick.
TEST_F(BellTickTest, SecondsSleptThroughRingLateUpToAMinute) {
    struct Case {
        QTime before;
        QTime after;
        std::string endsAt;  // "" when the slot is not caught up
    };
    const Case cases[] = {
        {QTime(8, 29, 58), QTime(8, 30, 1), "8:30:11"},   // 3 s; the tick itself a stop tick
        {QTime(8, 29, 58), QTime(8, 30, 13), "8:30:21"},  // 15 s; stop seconds skipped after it
        {QTime(8, 29, 59), QTime(8, 30, 59), "8:31:01"},  // a minute: the longest caught up
        {QTime(8, 29, 59), QTime(8, 31, 0), ""},          // longer: not caught up
        {QTime(8, 29, 58), QTime(8, 31, 8), ""},          // 70 s
    };
    OpenWithEnabledSlots({{0, "8:30:00"}});
    for (const Case& c : cases) {
        history = TBellTickHistory();
        on = false;
        log.clear();
        const std::string gap =
            c.before.toString().toStdString() + " to " + c.after.toString().toStdString();
        Tick(QDateTime(kDay, c.before));
        Tick(QDateTime(kDay, c.after));
        if (c.endsAt.empty()) {
            EXPECT_FALSE(on) << gap;
            continue;
        }
        ASSERT_TRUE(on) << gap;
        EXPECT_EQ(status, c.endsAt) << gap;  // the bell status: when it will end
        EXPECT_EQ(TickUntilOff(c.after.addSecs(1)), c.endsAt) << gap;
    }
}

TEST_F(BellTickTest, AnAfternoonSlotCaughtUpOnAStopTickLastsASecond) {
    // With two-digit hours the stop seconds are 10 to 19: caught up at 13:15:12, the ring
    // ends at 13:15:13, not at the next minute's.
    OpenWithEnabledSlots({{12, "13:15:00"}});
    Tick(13, 14, 58);
    Tick(13, 15, 12);
    ASSERT_TRUE(on);
    EXPECT_EQ(status, "13:15:13");
    Tick(13, 15, 13);
    EXPECT_FALSE(on);
}

TEST_F(BellTickTest, ALateRingLastsASecondWhateverMomentTheStalledTickComesAt) {
    // Woken late in 08:00:09, the stop second 08:00:10 is only milliseconds away.
    format.LeadingZero = true;
    OpenWithEnabledSlots({{0, "08:00:00"}});
    Tick(QDateTime(kDay, QTime(7, 59, 58, 5)));
    Tick(QDateTime(kDay, QTime(8, 0, 9, 989)));
    ASSERT_TRUE(on);
    EXPECT_EQ(status, "08:00:11");
    Tick(QDateTime(kDay, QTime(8, 0, 10, 5)));
    EXPECT_TRUE(on);
    Tick(QDateTime(kDay, QTime(8, 0, 11, 5)));
    EXPECT_FALSE(on);
}

TEST_F(BellTickTest, ARingWhoseStopSecondWasSkippedEndsNowUnlessASlotRingsLate) {
    OpenWithEnabledSlots({{0, "8:30:00"}, {1, "8:32:03"}});
    struct Case {
        QTime ringAt;
        QTime after;
        bool stillOn;
    };
    const Case cases[] = {
        {QTime(8, 30, 0), QTime(8, 30, 5), false},   // 8:30:01 skipped
        {QTime(8, 30, 0), QTime(8, 31, 30), false},  // a long gap: surely one was skipped
        {QTime(8, 32, 0), QTime(8, 32, 5), true},    // 8:32:03 rings late, through 8:32:01
    };
    for (const Case& c : cases) {
        history = TBellTickHistory();
        clears = 0;
        on = true;
        log.clear();
        Tick(QDateTime(kDay, c.ringAt));
        Tick(QDateTime(kDay, c.after));
        EXPECT_EQ(on, c.stillOn) << c.after.toString().toStdString();
        // No relay click on the way: the line is never switched off and on again.
        EXPECT_EQ(std::count(log.begin(), log.end(), "on"), 0) << c.after.toString().toStdString();
        // The ring on a port left behind ends too, late ring or not.
        EXPECT_EQ(clears, 1) << c.after.toString().toStdString();
    }
}

TEST_F(BellTickTest, ASlotRingsOnceWithinAMinuteOfItsSecond) {
    OpenWithEnabledSlots({{0, "8:30:00"}});
    Tick(8, 30, 0);
    ASSERT_TRUE(on);
    Tick(8, 30, 1);
    ASSERT_FALSE(on);
    // Stepped back 40 s: its second comes again, 40 s of clock later.
    Tick(8, 29, 25);
    for (int s = 0; s <= 35; ++s) {
        Tick(QDateTime(kDay, QTime(8, 29, 25).addSecs(s)));
        EXPECT_FALSE(on) << s;
    }
    // The next day it rings again; so it does after a step back of an hour.
    Tick(8, 30, 0, kDay.addDays(1));
    EXPECT_TRUE(on);
    Tick(8, 30, 1, kDay.addDays(1));
    Tick(7, 30, 1, kDay.addDays(1));
    for (QTime t(7, 30, 2); t <= QTime(8, 30, 0); t = t.addSecs(1)) {
        Tick(QDateTime(kDay.addDays(1), t));
    }
    EXPECT_TRUE(on);
}

}  // namespace
