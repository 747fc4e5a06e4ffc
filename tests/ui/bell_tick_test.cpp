#include <gtest/gtest.h>

#include <vector>

#include "ado_connection.h"
#include "ado_table.h"
#include "bell_tick.h"
#include "ui_test_support.h"

namespace {

// The tick's decision alone, against a real store and a recorded bell line.
class BellTickTest : public ::testing::Test {
  protected:
    void Open(const Timetable& timetable) {
        WriteDatabase(timetable);
        times.Open();
        flags.Open();
    }
    // Every slot at 7:00:00 and silent, but one enabled slot with this text.
    void OpenWithOneEnabledSlot(size_t index, const char* text) {
        Timetable t;
        t.times.fill("7:00:00");
        t.times.at(index) = text;
        t.flags.at(index) = true;
        Open(t);
    }
    void Tick(const char* current) {
        RunBellTick(QString::fromLatin1(current), times, flags,
                    {[this] { return on; },
                     [this] {
                         on = !on;
                         log.push_back(on ? "on" : "off");
                     },
                     [this](const QString& text) { log.push_back(text.toStdString()); }});
    }

    TWorkingFolder folder;
    TADOConnection connection{"Baza.db"};
    TADOTable times{"ADOTable1", connection, "zvon"};
    TADOTable flags{"ADOTable2", connection, "vkl"};
    bool on = false;
    std::vector<std::string> log;
};

TEST_F(BellTickTest, StartCheckComesBeforeStopCheckAtEverySlot) {
    // A slot put into the store with "1" as its seventh character rings and stops at once;
    // the later slots' stop checks find the line clear.
    OpenWithOneEnabledSlot(1, "8:30:01");
    on = true;  // left set: the first slot's stop check clears it
    Tick("8:30:01");
    ASSERT_GE(log.size(), 5u);
    EXPECT_EQ(
        std::vector<std::string>(log.begin(), log.begin() + 5),
        (std::vector<std::string>{"окончание звонка", "off", "8:30:01", "on", "окончание звонка"}));
    EXPECT_EQ(log.at(5), "off");
    EXPECT_FALSE(on);
    EXPECT_EQ(log.back(), "окончание звонка");
}

TEST_F(BellTickTest, SlotTextMatchesTheClockCaseIncluded) {
    // 12-hour designators: a slot stored as "am" is not the clock's "AM".
    OpenWithOneEnabledSlot(0, "8:30:00 am");
    Tick("8:30:00 AM");
    EXPECT_FALSE(on);
    EXPECT_TRUE(log.empty());
}

TEST_F(BellTickTest, NoColumnsNoWork) {
    Timetable t;
    Open(t);
    times.Close();
    Tick("8:30:01");
    EXPECT_TRUE(log.empty());
}

}  // namespace
