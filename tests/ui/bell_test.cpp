#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>

#include "bell_release.h"
#include "bell_rules.h"
#include "lpt_port_connection.h"
#include "second_timer.h"
#include "tick_error_reporter.h"
#include "ui_test_support.h"

namespace {

constexpr uint16_t k378 = 0x378;

TEST(BellRulesTest, PortBoxTextNamesThePortExactly) {
    const std::pair<const char*, uint8_t> cases[] = {
        {"$3BC", 0x10}, {"$378", 0x20}, {"$278", 0x30},  {"", 0x30},
        {"$3bc", 0x30}, {"3BC", 0x30},  {"$378 ", 0x30},
    };
    for (const auto& [text, code] : cases) {
        EXPECT_EQ(PortCodeForText(QString::fromLatin1(text)), code) << text;
    }
}

TEST(BellRulesTest, StopTextSetsTheSeventhCharacter) {
    EXPECT_EQ(StopText(QStringLiteral("8:30:00")), QStringLiteral("8:30:01"));
    EXPECT_EQ(StopText(QStringLiteral("13:15:00")), QStringLiteral("13:15:10"));
    EXPECT_EQ(StopText(QStringLiteral("8:30:01")), QStringLiteral("8:30:01"));
    // No separator: the seconds' units, so such a ring still ends.
    EXPECT_EQ(StopText(QStringLiteral("83000")), QStringLiteral("83001"));
}

TEST(SecondTimerTest, FiresJustAfterTheNextWholeSecond) {
    EXPECT_EQ(TSecondTimer::DelayToNextSecond(0), 1005);
    EXPECT_EQ(TSecondTimer::DelayToNextSecond(4), 1001);
    EXPECT_EQ(TSecondTimer::DelayToNextSecond(995), 10);
    EXPECT_EQ(TSecondTimer::DelayToNextSecond(999), 6);
}

class BellTest : public ::testing::Test {
  protected:
    void Start(const Timetable& timetable) {
        WriteDatabase(timetable);
        program = std::make_unique<TProgramFixture>();
    }
    static Timetable OneSlot(const std::string& time, bool enabled = true) {
        Timetable t;
        t.times.fill("7:00:00");
        t.times.at(0) = time;
        t.flags.at(0) = enabled;
        return t;
    }
    void TickAt(int h, int m, int s) {
        program->SetTime(h, m, s);
        program->form->Timer1Timer();
    }
    uint8_t Data(uint16_t base = k378) const { return program->platform.DataRegister(base); }
    QString Status() const { return program->Find<QLabel>(QStringLiteral("Label38"))->text(); }
    QComboBox* PortBox() const { return program->Find<QComboBox>(QStringLiteral("ComboBox1")); }

    TWorkingFolder folder;
    std::unique_ptr<TProgramFixture> program;
};

// A clock that moves on by a millisecond at each reading, as a real one can between two.
class TCreepingClock : public TClock {
  public:
    QDateTime Now() const override {
        const QDateTime now = next_;
        next_ = next_.addMSecs(1);
        return now;
    }
    void Set(const QTime& time) { next_ = QDateTime(QDate(2024, 3, 5), time); }

  private:
    mutable QDateTime next_ = QDateTime(QDate(2024, 3, 5), QTime(8, 29));
};

// The time shown and the time the tick rings by are one reading: a ring of 8:30:00 never
// comes under a clock that still shows 8:29:59.
TEST_F(BellTest, TheRingComesUnderItsOwnSecondWhileTheClockMovesBetweenReadings) {
    WriteDatabase(OneSlot("8:30:00"));
    TCreepingClock clock;
    program = std::make_unique<TProgramFixture>(true, &clock);
    const QLabel* shown = program->Find<QLabel>(QStringLiteral("Label2"));
    QString shownAtRing;
    program->platform.SetDataChangeListener([&](uint16_t, uint8_t from, uint8_t to) {
        if ((from & kBellLineMask) == 0 && (to & kBellLineMask) != 0) {
            shownAtRing = shown->text();
        }
    });
    clock.Set(QTime(8, 29, 59, 999));
    program->form->Timer1Timer();
    program->form->Timer1Timer();
    EXPECT_EQ(shownAtRing, QStringLiteral("8:30:00"));
    program->platform.SetDataChangeListener({});
}

TEST_F(BellTest, PortBoxListsThePresentPorts) {
    struct Case {
        std::vector<uint16_t> present;
        QStringList listed;
    };
    const Case cases[] = {
        {{}, {}},
        {{0x378}, {QStringLiteral("$378")}},
        {{0x278, 0x3BC, 0x378},
         {QStringLiteral("$3BC"), QStringLiteral("$378"), QStringLiteral("$278")}},
    };
    for (const Case& c : cases) {
        WriteDatabase(OneSlot("8:30:00"));
        {
            TProgramFixture p(false);
            p.platform.SetPortAbsent(0x378);
            for (uint16_t base : c.present) {
                p.platform.SetPortPresent(base);
            }
            p.Create(false);
            auto* box = p.Find<QComboBox>(QStringLiteral("ComboBox1"));
            QStringList listed;
            for (int i = 0; i < box->count(); ++i) {
                listed << box->itemText(i);
            }
            EXPECT_EQ(listed, c.listed);
            EXPECT_EQ(box->currentText(), c.listed.value(0));
            EXPECT_EQ(p.form->SelectedPortCode(),
                      c.listed.isEmpty() ? 0x30 : PortCodeForText(c.listed[0]));
        }
        // Windows removes no file that is still open: the program is gone first.
        ASSERT_TRUE(QFile::remove(QStringLiteral("Baza.db")));
    }
}

TEST_F(BellTest, MorningSlotRingsForOneSecond) {
    Start(OneSlot("8:30:00"));
    TickAt(8, 29, 59);
    EXPECT_EQ(Data() & kBellLineMask, 0);
    TickAt(8, 30, 0);
    EXPECT_EQ(Status(), QStringLiteral("8:30:01"));
    EXPECT_EQ(Data(), kBellLineMask);
    TickAt(8, 30, 1);
    EXPECT_EQ(Status(), QStringLiteral("окончание звонка"));
    EXPECT_EQ(Data(), 0);
}

TEST_F(BellTest, AfternoonSlotRingsUntilTheTensOfSeconds) {
    Timetable t = OneSlot("7:00:00");
    t.times.at(12) = "13:15:00";
    t.flags.at(12) = true;
    Start(t);
    TickAt(13, 15, 0);
    EXPECT_EQ(Status(), QStringLiteral("13:15:10"));
    for (int s = 1; s <= 9; ++s) {
        TickAt(13, 15, s);
        EXPECT_EQ(Data() & kBellLineMask, kBellLineMask) << s;
    }
    TickAt(13, 15, 10);
    EXPECT_EQ(Data() & kBellLineMask, 0);
    EXPECT_EQ(Status(), QStringLiteral("окончание звонка"));
}

TEST_F(BellTest, OnlyTheBellBitChanges) {
    Start(OneSlot("8:30:00"));
    program->platform.SetDataRegister(k378, 0xFB);
    TickAt(8, 30, 0);
    EXPECT_EQ(Data(), 0xFF);
    TickAt(8, 30, 1);
    EXPECT_EQ(Data(), 0xFB);
}

TEST_F(BellTest, DisabledAndEmptySlotsNeverRing) {
    Timetable t = OneSlot("8:30:00", false);
    t.times.at(1) = "";
    t.flags.at(1) = true;
    Start(t);
    TickAt(8, 30, 0);
    EXPECT_EQ(Data(), 0);
    EXPECT_EQ(Status(), QString());
}

TEST_F(BellTest, TwoSlotsWithOneTimeSwitchTheLineOnOnce) {
    Timetable t = OneSlot("8:30:00");
    t.times.at(5) = "8:30:00";
    t.flags.at(5) = true;
    Start(t);
    int writes = 0;
    program->platform.SetDataChangeListener([&writes](uint16_t, uint8_t, uint8_t) { ++writes; });
    TickAt(8, 30, 0);
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(Data(), kBellLineMask);
}

TEST_F(BellTest, AStopTickClearsALineThatNoSlotSet) {
    Start(OneSlot("8:30:00"));
    program->platform.SetDataRegister(k378, 0x0C);
    TickAt(9, 0, 0);
    EXPECT_EQ(Data(), 0x0C);
    TickAt(9, 0, 1);
    EXPECT_EQ(Data(), 0x08);
}

TEST_F(BellTest, APortChangeMidRingEndsTheOldPortsRingAtItsStopTick) {
    WriteDatabase(OneSlot("8:30:00"));
    program = std::make_unique<TProgramFixture>(false);
    program->platform.SetPortPresent(0x278, 0x04);
    program->platform.SetPortPresent(0x3BC, 0x04);  // set before the start: not this run's
    program->Create();
    PortBox()->setCurrentIndex(1);
    ASSERT_EQ(PortBox()->currentText(), QStringLiteral("$378"));
    TickAt(8, 30, 0);
    EXPECT_EQ(Data(0x378), kBellLineMask);
    PortBox()->setCurrentIndex(2);
    ASSERT_EQ(PortBox()->currentText(), QStringLiteral("$278"));
    TickAt(8, 30, 1);
    EXPECT_EQ(Data(0x378), 0);
    EXPECT_EQ(Data(0x278), 0);     // the selected port: every stop tick clears it
    EXPECT_EQ(Data(0x3BC), 0x04);  // never switched on by this run

    // A typed text is read at each access: "$3bc" is not "$3BC" and names 0x278 too.
    PortBox()->setEditText(QStringLiteral("$3bc"));
    EXPECT_EQ(program->form->SelectedPortCode(), 0x30);
}

TEST_F(BellTest, AClockSetBackRingsASlotOnceWithinTheMinute) {
    Start(OneSlot("8:30:00"));
    TickAt(8, 30, 0);
    TickAt(8, 30, 1);
    TickAt(8, 29, 58);
    TickAt(8, 29, 59);
    TickAt(8, 30, 0);
    EXPECT_EQ(Data(), 0);
}

TEST_F(BellTest, ConnectionNotReadyIsReportedAndEndsTheProgram) {
    WriteDatabase(OneSlot("8:30:00"));
    program = std::make_unique<TProgramFixture>(false);
    program->platform.SetDeviceAtFirstOpen(false);
    program->platform.SetDeviceAtSecondOpen(false, 2);
    program->Create(false);
    const auto& boxes = program->dialogs.boxes;
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_FALSE(boxes[0].error);
    EXPECT_EQ(boxes[0].caption, QStringLiteral("ERROR"));
    EXPECT_EQ(boxes[0].text,
              QStringLiteral("Ошибка при создании объекта Lpt,  драйвер ERROR,  код = 2"));
    EXPECT_EQ(PortBox()->count(), 0);
    EXPECT_EQ(PortBox()->currentText(), QString());
    EXPECT_TRUE(program->application->Terminated());
}

TEST_F(BellTest, EndingDuringARingSwitchesTheBellOffOnEveryPortThisRunSwitchedOn) {
    // Two rings before the first one's stop tick, the port changed between them.
    Timetable t = OneSlot("13:15:00");
    t.times.at(1) = "13:15:05";
    t.flags.at(1) = true;
    WriteDatabase(t);
    program = std::make_unique<TProgramFixture>(false);
    program->platform.SetPortPresent(0x278);
    program->platform.SetPortPresent(0x3BC, 0x04);  // set before the start: not this run's
    program->Create();
    PortBox()->setEditText(QStringLiteral("$378"));
    program->platform.SetDataRegister(k378, 0x80);
    TickAt(13, 15, 0);
    PortBox()->setEditText(QStringLiteral("$278"));
    TickAt(13, 15, 5);
    ASSERT_EQ(Data(k378), 0x84);
    ASSERT_EQ(Data(0x278), 0x04);

    program->form->SwitchBellOffAtEnd();
    EXPECT_EQ(Data(k378), 0x80);
    EXPECT_EQ(Data(0x278), 0x00);
    EXPECT_EQ(Data(0x3BC), 0x04);
}

TEST_F(BellTest, AnEndAfterTheRingHasStoppedLeavesTheLineAsItIs) {
    Start(OneSlot("8:30:00"));
    program->platform.SetDataRegister(k378, 0x80);
    TickAt(8, 30, 0);
    TickAt(8, 30, 1);
    ASSERT_EQ(Data(), 0x80);
    program->form->SwitchBellOffAtEnd();
    EXPECT_EQ(Data(), 0x80);
}

TEST_F(BellTest, PortBoxKeepsTheTypedTextOnEnterAndTab) {
    WriteDatabase(OneSlot("8:30:00"));
    program = std::make_unique<TProgramFixture>(false);
    program->platform.SetPortPresent(0x3BC);
    program->Create();
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Tab}) {
        PortBox()->setFocus();
        PortBox()->lineEdit()->clear();
        QTest::keyClicks(PortBox()->lineEdit(), QStringLiteral("$3bc"));
        QTest::keyClick(PortBox()->lineEdit(), key);
        EXPECT_EQ(PortBox()->currentText(), QStringLiteral("$3bc")) << key;
        EXPECT_EQ(program->form->SelectedPortCode(), 0x30) << key;
        // The list holds the ports found, never a typed text.
        ASSERT_EQ(PortBox()->count(), 2) << key;
        EXPECT_EQ(PortBox()->itemText(0), QStringLiteral("$3BC")) << key;
        EXPECT_EQ(PortBox()->itemText(1), QStringLiteral("$378")) << key;
    }
}

TEST_F(BellTest, ALineThatCannotBeReadBackIsReportedOnce) {
    Start(OneSlot("8:30:00"));
    TickAt(8, 30, 0);
    ASSERT_EQ(Data(), kBellLineMask);
    program->platform.SetRegisterFails(k378, 31);
    for (const int second : {1, 11, 21}) {
        TickAt(8, 30, second);
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(program->dialogs.boxes.size(), 1u);
    EXPECT_TRUE(program->dialogs.boxes[0].error);
    EXPECT_EQ(program->dialogs.boxes[0].text,
              QStringLiteral("Не удаётся прочитать порт $378,  код = 31."));
}

// vkl with fewer columns than zvon: the walk fails at slot 3 on every tick.
void WriteFlagsTableShorterThanTimes() {
    SQLite::Database db("Baza.db", SQLite::OPEN_READWRITE);
    db.exec("CREATE TABLE short (r1 BOOLEAN, r2 BOOLEAN)");
    db.exec("INSERT INTO short VALUES (1, 0)");
    db.exec("DROP TABLE vkl");
    db.exec("ALTER TABLE short RENAME TO vkl");
}

TEST_F(BellTest, AFailingTickHandlesTheSlotsBeforeItAndShowsOneBox) {
    WriteDatabase(OneSlot("8:30:00"));
    WriteFlagsTableShorterThanTimes();
    program = std::make_unique<TProgramFixture>();
    ASSERT_EQ(program->dialogs.boxes.size(), 1u);  // the unusual layout, reported at open
    program->dialogs.boxes.clear();
    program->dialogs.whileOpen = [this] {
        // Ticks go on while the box is open; their errors are counted, not shown.
        TickAt(8, 30, 1);
        TickAt(8, 30, 2);
    };
    TickAt(8, 30, 0);
    EXPECT_EQ(Data(), kBellLineMask);             // slot 1 was handled before slot 3 failed
    EXPECT_TRUE(program->dialogs.boxes.empty());  // never inside the tick
    QCoreApplication::processEvents();
    ASSERT_EQ(program->dialogs.boxes.size(), 1u);
    EXPECT_TRUE(program->dialogs.boxes[0].error);
    EXPECT_EQ(program->form->TickErrors().Suppressed(), 2);
    // The same error again within the minute: still one box.
    program->dialogs.whileOpen = nullptr;
    TickAt(8, 30, 3);
    QCoreApplication::processEvents();
    EXPECT_EQ(program->dialogs.boxes.size(), 1u);
}

TEST_F(BellTest, APersistingTickErrorComesBackOnceTheMinuteHasPassed) {
    WriteDatabase(OneSlot("8:30:00"));
    WriteFlagsTableShorterThanTimes();
    program = std::make_unique<TProgramFixture>();
    ASSERT_EQ(program->dialogs.boxes.size(), 1u);  // the unusual layout, reported at open
    program->dialogs.boxes.clear();
    const auto boxesAfterTickAt = [this](int h, int m, int s) {
        TickAt(h, m, s);
        QCoreApplication::processEvents();
        return program->dialogs.boxes.size();
    };
    EXPECT_EQ(boxesAfterTickAt(8, 30, 0), 1u);
    EXPECT_EQ(boxesAfterTickAt(8, 30, 59), 1u);
    EXPECT_EQ(boxesAfterTickAt(8, 31, 0), 2u);
    EXPECT_EQ(program->dialogs.boxes[1].text, program->dialogs.boxes[0].text);

    // Set back half a minute after the box: the minute is the clock's moving, not its reading.
    EXPECT_EQ(boxesAfterTickAt(8, 31, 30), 2u);
    EXPECT_EQ(boxesAfterTickAt(8, 30, 0), 2u);
    EXPECT_EQ(boxesAfterTickAt(8, 30, 29), 2u);
    EXPECT_EQ(boxesAfterTickAt(8, 30, 30), 3u);
}

TEST_F(BellTest, ADifferentTickErrorIsNotHeldBackByTheMinute) {
    WriteDatabase(OneSlot("8:30:00"));
    WriteFlagsTableShorterThanTimes();
    program = std::make_unique<TProgramFixture>();
    ASSERT_EQ(program->dialogs.boxes.size(), 1u);  // the unusual layout, reported at open
    program->dialogs.boxes.clear();
    TickAt(8, 30, 0);
    QCoreApplication::processEvents();
    ASSERT_EQ(program->dialogs.boxes.size(), 1u);
    program->form->TickErrors().Report(QStringLiteral("Port read failed"));
    QCoreApplication::processEvents();
    ASSERT_EQ(program->dialogs.boxes.size(), 2u);
    EXPECT_EQ(program->dialogs.boxes[1].text, QStringLiteral("Port read failed."));
}

TEST_F(BellTest, TheTypedTextNamesThePortNotTheSelectedItem) {
    WriteDatabase(OneSlot("8:30:00"));
    program = std::make_unique<TProgramFixture>(false);
    program->platform.SetPortPresent(0x278);
    program->Create();
    ASSERT_EQ(PortBox()->currentText(), QStringLiteral("$378"));
    PortBox()->setEditText(QStringLiteral("$3bc"));
    ASSERT_EQ(PortBox()->currentIndex(), 0);
    TickAt(8, 30, 0);
    EXPECT_EQ(Data(0x278), kBellLineMask);
    EXPECT_EQ(Data(0x378), 0);
}

// The clock label of the one main window there is, also while it is being made.
QString ClockText() {
    for (QWidget* widget : QApplication::allWidgets()) {
        if (widget->objectName() == QLatin1String("Label2")) {
            if (auto* label = qobject_cast<QLabel*>(widget);
                label && label->parent() &&
                label->parent()->objectName() == QLatin1String("client")) {
                return label->text();
            }
        }
    }
    return {};
}

TEST_F(BellTest, ATickBeforeTheConnectionExistsTouchesNoPort) {
    // The store's error boxes run before FormCreate; the bell timer ticks inside them.
    program = std::make_unique<TProgramFixture>(false);
    bool ticked = false;
    program->dialogs.whileOpen = [this, &ticked] {
        if (!ticked) {
            ticked = true;
            program->platform.ClearCalls();
            QTest::qWait(1100);
            EXPECT_TRUE(program->platform.Calls().empty());
            EXPECT_FALSE(ClockText().isEmpty());
        }
    };
    program->Create(false);
    EXPECT_TRUE(ticked);
}

}  // namespace

namespace {

// The last resort: an end that never reaches the way out still opens the relay.
TEST(BellReleaseDeathTest, TerminateAndACrashReleaseTheLineFirst) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto ringThen = [](const std::function<void()>& end) {
        SimulatedPlatform platform;
        platform.SetPortPresent(0x278, 0x80);
        platform.SetDataChangeListener([](uint16_t, uint8_t from, uint8_t to) {
            std::fprintf(stderr, "0x%02X -> 0x%02X\n", from, to);
        });
        TLptPortConnection connection(platform);
        TBellRelease release;
        release.SetConnection(&connection);
        connection.WritePort(0x30, 0, 0x84);
        release.NoteSwitchedOn(0x30);
        end();
    };
    EXPECT_DEATH(ringThen([] { std::terminate(); }), "0x84 -> 0x80");
    EXPECT_DEATH(ringThen([] { std::raise(SIGSEGV); }), "0x84 -> 0x80");
    // qFatal, a failed assert and glibc's heap checks all end this way.
    EXPECT_DEATH(ringThen([] { std::abort(); }), "0x84 -> 0x80");
    EXPECT_EXIT(ringThen([] { std::exit(3); }), ::testing::ExitedWithCode(3), "0x84 -> 0x80");
}

}  // namespace
