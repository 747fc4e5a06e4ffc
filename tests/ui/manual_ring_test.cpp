/*
 * Triggers the ring by hand in the running main window and checks the bell line on two scripted
 * ports, the journal's rows and the error boxes. A test calls Start, which writes a database and
 * builds a new form, then WaitForTick to reach a second of the moving clock, acts, and looks at
 * On() and Journal(). Waits must follow the clock forward, because a tick that has passed is not
 * seen again. The cases cover overlaps with scheduled rings, port changes, midnight, failing
 * ports, a busy database and the program's end.
 */
#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>
#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <memory>
#include <optional>

#include "ado_connection.h"
#include "application.h"
#include "bell_rules.h"
#include "bell_tick_history.h"
#include "journal.h"
#include "journal_file.h"
#include "plan_window.h"
#include "save_retry.h"
#include "school_year_store.h"
#include "scripted_platform.h"
#include "times.h"
#include "ui_test_support.h"

namespace {

constexpr uint16_t k378 = 0x378;
constexpr uint16_t k278 = 0x278;
const QString kTimeForm = QStringLiteral("H:mm:ss");

// Every slot but those a test enables at 7:00:00, disabled.
Timetable Slots(std::initializer_list<const char*> enabled) {
    Timetable t;
    t.times.fill("7:00:00");
    size_t slot = 0;
    for (const char* time : enabled) {
        t.times.at(slot) = time;
        t.flags.at(slot) = true;
        ++slot;
    }
    return t;
}

// Start calls this after WriteDatabase, which makes the file opened here. The function returns
// nothing because ASSERT_EQ can be used only where a plain return is allowed.
void SavePlan(const SchoolYear& plan) {
    TADOConnection connection("Baza.db");
    connection.Open();
    ASSERT_EQ(SaveSchoolYear(connection, plan), TSaveOutcome::Saved);
}

// One line of the journal as a test expects it: kind, port, second.
struct Line {
    QString kind;
    QString port;
    QString at;
    bool operator==(const Line&) const = default;
};

// GoogleTest finds this overload by the type of its argument and uses it when two lists of lines
// differ, so a failure shows time, kind and port.
void PrintTo(const Line& line, std::ostream* out) {
    *out << line.at.toStdString() << ' ' << line.kind.toStdString() << ' '
         << line.port.toStdString();
}

// The main window on the real bell timer, over a clock that moves, with $378 and $278.
class ManualRingTest : public ::testing::Test {
  protected:
    void Start(const Timetable& timetable, const QDateTime& at,
               const std::optional<SchoolYear>& plan = std::nullopt) {
        // The old form goes first: it was built on the application that is replaced below, and its
        // journal writes to the file removed next. Removing both files gives each case of a loop a
        // database and a journal of its own.
        form.reset();
        QFile::remove(QStringLiteral("Baza.db"));
        QFile::remove(QStringLiteral("zvonar-journal.tsv"));
        WriteDatabase(timetable);
        if (plan) {
            SavePlan(*plan);
        }
        // This also makes a port answer again that an earlier case had set to fail. A test that
        // wants a failing port must therefore call SetRegisterFails after Start.
        platform.SetPortPresent(k378);
        platform.SetPortPresent(k278);
        clock.Set(at);
        application = std::make_unique<TApplication>(dialogs, clock, TimeFormat::Russian(),
                                                     QStringLiteral("Zvonar"));
        form = std::make_unique<TForm1>(*application, platform);
    }
    void Start(const Timetable& timetable, const QTime& at) {
        Start(timetable, QDateTime(QDate(2024, 3, 5), at));
    }
    // Runs the event loop until the tick of this time text has run, some seconds on at most.
    bool WaitForTick(const QString& text) {
        QElapsedTimer waited;
        waited.start();
        // The whole text is compared, so a tick already gone leads to false after 12 s of real
        // time. Asking for the tick now shown returns at once, which the loops below rely on. The
        // longest wait in these tests, from 10:00:02 to 10:00:12, fits into the limit. The short
        // qWait lets the bell timer run.
        while (form->findChild<QLabel*>(QStringLiteral("Label2"))->text() != text) {
            if (waited.elapsed() > 12'000) {
                return false;
            }
            QTest::qWait(5);
        }
        return true;
    }
    void Press() { form->findChild<QAction*>(QStringLiteral("N6"))->trigger(); }
    void ChoosePort(int index) {
        form->findChild<QComboBox*>(QStringLiteral("ComboBox1"))->setCurrentIndex(index);
    }
    // Reads the scripted register directly and not through the program, so it tells the relay's
    // state even while the program's own access to the port fails.
    bool On(uint16_t base = k378) const {
        return (platform.DataRegister(base) & kBellLineMask) != 0;
    }
    // The journal's lines of this run between its start and its end.
    std::vector<Line> Journal() {
        // Flushing comes first because rows are written in the background. Only the start and end
        // rows are dropped; a test that saves something has to expect the saved row too.
        EXPECT_TRUE(form->Journal().Flush());
        std::vector<Line> lines;
        for (const TJournalEntry& entry :
             TJournalFile(QStringLiteral("zvonar-journal.tsv")).ReadAll()) {
            if (entry.kind != journal_kind::kStart && entry.kind != journal_kind::kEnd) {
                lines.push_back({entry.kind, entry.Column(TJournalEntry::kPort),
                                 WholeSecond(entry.at).time().toString(kTimeForm)});
            }
        }
        return lines;
    }

    // The order counts when a test ends: members are destroyed from the last to the first, so the
    // form goes before the application, clock, dialogs and platform it was built on, and the
    // folder goes last.
    TWorkingFolder folder;
    ScriptedPlatform platform;
    TRecordingDialogs dialogs;
    TMovingClock clock;
    std::unique_ptr<TApplication> application;
    std::unique_ptr<TForm1> form;
};

const QString kOn = journal_kind::kRingOn;
const QString kOff = journal_kind::kRingOff;
const QString kManualOn = journal_kind::kManualOn;
const QString kManualOff = journal_kind::kManualOff;

// A ring by hand ends at the second of the press plus its length. Without a plan the length is 5:
// pressed at 9:00:07, the line is still on at 9:00:11 and off at 9:00:12. A plan with 8 moves the
// end to 9:00:15.
TEST_F(ManualRingTest, RingsForItsLengthThroughStopTicks) {
    struct Case {
        std::optional<int> planned;  // the plan's length; none for a file without a plan
        const char* lastOn;
        const char* off;
    };
    const Case cases[] = {
        {std::nullopt, "9:00:11", "9:00:12"},
        {8, "9:00:14", "9:00:15"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.planned.value_or(0));
        std::optional<SchoolYear> plan;
        if (c.planned) {
            plan.emplace().ManualRingSeconds = *c.planned;
        }
        Start(Slots({}), QDateTime(QDate(2024, 3, 5), QTime(9, 0, 5, 500)), plan);
        ASSERT_TRUE(WaitForTick(QStringLiteral("9:00:07")));
        Press();
        EXPECT_TRUE(On());
        // 9:00:11 is a stop tick: the timetable's stops leave a ring by hand alone.
        ASSERT_TRUE(WaitForTick(QStringLiteral("9:00:11")));
        EXPECT_TRUE(On());
        ASSERT_TRUE(WaitForTick(QString::fromLatin1(c.lastOn)));
        EXPECT_TRUE(On());
        ASSERT_TRUE(WaitForTick(QString::fromLatin1(c.off)));
        EXPECT_FALSE(On());
        EXPECT_EQ(Journal(),
                  (std::vector<Line>{{kManualOn, "$378", "9:00:07"}, {kManualOff, "$378", c.off}}));
        EXPECT_TRUE(dialogs.boxes.empty());
    }
}

// During a ring the command ends it instead of beginning another. The first press would have run
// out at 10:00:07, so the wait until 10:00:08 shows that nothing is left of it, and the journal
// must hold one end, not two.
TEST_F(ManualRingTest, ASecondPressEndsItAtOnce) {
    Start(Slots({}), QTime(10, 0, 0, 500));
    ASSERT_TRUE(WaitForTick(QStringLiteral("10:00:02")));
    Press();
    ASSERT_TRUE(WaitForTick(QStringLiteral("10:00:03")));
    ASSERT_TRUE(On());
    Press();
    EXPECT_FALSE(On());
    // Nor does its old end, or a new ring, come later.
    ASSERT_TRUE(WaitForTick(QStringLiteral("10:00:08")));
    EXPECT_FALSE(On());
    EXPECT_EQ(Journal(), (std::vector<Line>{{kManualOn, "$378", "10:00:02"},
                                            {kManualOff, "$378", "10:00:03"}}));
}

// Two rings share one line, which opens only when neither needs it. Pressed at 13:15:02, the ring
// by hand is over at 13:15:07, but the scheduled one keeps the line until 13:15:10. Pressed at
// 13:15:08, it lasts until 13:15:13; the stop at 13:15:10 then leaves the line on, and the
// scheduled ring's end is journaled at 13:15:13. When both ends fall on one second, the one by
// hand is written first.
TEST_F(ManualRingTest, OverlappingAScheduledRingEndsWithTheLaterOfTheTwo) {
    struct Case {
        const char* what;
        const char* slot;
        QTime start;
        const char* pressAfter;  // the tick after which "Подать звонок" is pressed
        const char* lastOn;      // the last tick the line is on
        const char* off;
        std::vector<Line> journal;
    };
    const Case cases[] = {
        {"by hand inside the scheduled ring",
         "13:15:00",
         QTime(13, 14, 58, 500),
         "13:15:02",
         "13:15:09",
         "13:15:10",
         {{kOn, "$378", "13:15:00"},
          {kManualOn, "$378", "13:15:02"},
          {kManualOff, "$378", "13:15:07"},
          {kOff, "$378", "13:15:10"}}},
        {"by hand outlasting the scheduled ring it began in",
         "13:15:00",
         QTime(13, 14, 58, 500),
         "13:15:08",
         "13:15:12",
         "13:15:13",
         {{kOn, "$378", "13:15:00"},
          {kManualOn, "$378", "13:15:08"},
          {kManualOff, "$378", "13:15:13"},
          {kOff, "$378", "13:15:13"}}},
        {"scheduled, begun by hand and outlasting it",
         "13:15:00",
         QTime(13, 14, 56, 500),
         "13:14:58",
         "13:15:09",
         "13:15:10",
         {{kManualOn, "$378", "13:14:58"},
          {kOn, "$378", "13:15:00"},
          {kManualOff, "$378", "13:15:03"},
          {kOff, "$378", "13:15:10"}}},
        {"scheduled, begun and ended inside the ring by hand",
         "8:30:00",
         QTime(8, 29, 56, 500),
         "8:29:58",
         "8:30:02",
         "8:30:03",
         {{kManualOn, "$378", "8:29:58"},
          {kOn, "$378", "8:30:00"},
          {kManualOff, "$378", "8:30:03"},
          {kOff, "$378", "8:30:03"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start(Slots({c.slot}), c.start);
        ASSERT_TRUE(WaitForTick(QString::fromLatin1(c.pressAfter)));
        Press();
        const QTime lastOn = QTime::fromString(QString::fromLatin1(c.lastOn), kTimeForm);
        // Begins with the tick already shown and checks each second up to lastOn, so that a short
        // gap in the middle is noticed as well.
        for (QTime at = QTime::fromString(QString::fromLatin1(c.pressAfter), kTimeForm);
             at <= lastOn; at = at.addSecs(1)) {
            ASSERT_TRUE(WaitForTick(at.toString(kTimeForm)));
            EXPECT_TRUE(On()) << at.toString(kTimeForm).toStdString();
        }
        ASSERT_TRUE(WaitForTick(QString::fromLatin1(c.off)));
        EXPECT_FALSE(On());
        EXPECT_EQ(Journal(), c.journal);
    }
}

// 8:30:00 stops at 8:30:01 under the hand, 8:30:05 at 8:30:11: each shows its end.
TEST_F(ManualRingTest, TwoScheduledRingsUnderOneRingByHandEachShowTheirEnd) {
    struct Case {
        int seconds;
        const char* off;
        std::vector<Line> journal;
    };
    // The press is at 8:29:58. With 10 s the hand lets go at 8:30:08: the first ring, whose stop
    // has gone by, ends there, while the second holds the line until its own stop at 8:30:11. With
    // 14 s both stops have gone by at 8:30:12, and that second gets two scheduled end rows, one
    // for each ring begun.
    const Case cases[] = {
        // The second still wants the line when the hand lets go.
        {10,
         "8:30:11",
         {{kManualOn, "$378", "8:29:58"},
          {kOn, "$378", "8:30:00"},
          {kOn, "$378", "8:30:05"},
          {kManualOff, "$378", "8:30:08"},
          {kOff, "$378", "8:30:08"},
          {kOff, "$378", "8:30:11"}}},
        {14,
         "8:30:12",
         {{kManualOn, "$378", "8:29:58"},
          {kOn, "$378", "8:30:00"},
          {kOn, "$378", "8:30:05"},
          {kManualOff, "$378", "8:30:12"},
          {kOff, "$378", "8:30:12"},
          {kOff, "$378", "8:30:12"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        SchoolYear plan;
        plan.ManualRingSeconds = c.seconds;
        Start(Slots({"8:30:00", "8:30:05"}), QDateTime(QDate(2024, 3, 5), QTime(8, 29, 56, 500)),
              plan);
        ASSERT_TRUE(WaitForTick(QStringLiteral("8:29:58")));
        Press();
        const QTime off = QTime::fromString(QString::fromLatin1(c.off), kTimeForm);
        for (QTime at(8, 29, 58); at < off; at = at.addSecs(1)) {
            ASSERT_TRUE(WaitForTick(at.toString(kTimeForm)));
            EXPECT_TRUE(On()) << at.toString(kTimeForm).toStdString();
        }
        ASSERT_TRUE(WaitForTick(QString::fromLatin1(c.off)));
        EXPECT_FALSE(On());
        EXPECT_EQ(Journal(), c.journal);
    }
}

// The new choice takes effect at the next tick. The move is journaled as an end on $378 and a
// beginning on $278 in the same second, so the rows pair up on each port. The final end is
// 10:00:02 plus 5 s.
TEST_F(ManualRingTest, APortChangeMovesTheRingAndOpensTheOldRelay) {
    Start(Slots({}), QTime(10, 0, 0, 500));
    ASSERT_TRUE(WaitForTick(QStringLiteral("10:00:02")));
    Press();
    ASSERT_TRUE(On(k378));
    ChoosePort(1);
    ASSERT_TRUE(WaitForTick(QStringLiteral("10:00:03")));
    EXPECT_FALSE(On(k378));
    EXPECT_TRUE(On(k278));
    // The length counts from the press, not from the move.
    ASSERT_TRUE(WaitForTick(QStringLiteral("10:00:06")));
    EXPECT_TRUE(On(k278));
    ASSERT_TRUE(WaitForTick(QStringLiteral("10:00:07")));
    EXPECT_FALSE(On(k278));
    EXPECT_FALSE(On(k378));
    EXPECT_EQ(Journal(), (std::vector<Line>{{kManualOn, "$378", "10:00:02"},
                                            {kManualOff, "$378", "10:00:03"},
                                            {kManualOn, "$278", "10:00:03"},
                                            {kManualOff, "$278", "10:00:07"}}));
}

TEST_F(ManualRingTest, ABoardThatStopsAnsweringMidRingIsReportedOnceAndClearedLater) {
    Start(Slots({}), QTime(10, 0, 0, 500));
    ASSERT_TRUE(WaitForTick(QStringLiteral("10:00:02")));
    Press();
    ASSERT_TRUE(WaitForTick(QStringLiteral("10:00:03")));
    platform.SetRegisterFails(k378, 31);
    // The end cannot reach the relay, which stays closed.
    ASSERT_TRUE(WaitForTick(QStringLiteral("10:00:07")));
    ASSERT_TRUE(WaitForTick(QStringLiteral("10:00:08")));
    EXPECT_TRUE(On());
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_TRUE(dialogs.boxes[0].error);
    EXPECT_EQ(dialogs.boxes[0].text, QStringLiteral("Не удаётся прочитать порт $378,  код = 31."));
    // The board answers again: the timetable's next stop tick opens the relay.
    platform.SetPortPresent(k378, platform.DataRegister(k378));
    ASSERT_TRUE(WaitForTick(QStringLiteral("10:00:09")));
    EXPECT_TRUE(On());
    ASSERT_TRUE(WaitForTick(QStringLiteral("10:00:10")));
    EXPECT_FALSE(On());
    EXPECT_EQ(dialogs.boxes.size(), 1u);
}

// A port change can leave a scheduled ring on $378 and the ring by hand on $278, so the way out
// has to clear both ports. Each ring gets its end row at 13:15:03, before its own end at 13:15:07
// or 13:15:10 is due, and the row by hand precedes the scheduled one.
TEST_F(ManualRingTest, TheWayOutLeavesEveryLineOffAndJournalsTheEnd) {
    struct Case {
        const char* what;
        const char* slot;
        bool byHand;
        bool move;  // $278 chosen at 13:15:02
        std::vector<Line> journal;
    };
    const Case cases[] = {
        {"a ring by hand, moved to $278",
         "7:00:00",
         true,
         true,
         {{kManualOn, "$378", "13:15:02"},
          {kManualOff, "$378", "13:15:03"},
          {kManualOn, "$278", "13:15:03"},
          {kManualOff, "$278", "13:15:03"}}},
        // The scheduled ring stays on $378 until a stop tick or the way out clears it.
        {"a scheduled ring after a port change",
         "13:15:00",
         false,
         true,
         {{kOn, "$378", "13:15:00"}, {kOff, "$378", "13:15:03"}}},
        {"a ring by hand inside a scheduled ring",
         "13:15:00",
         true,
         false,
         {{kOn, "$378", "13:15:00"},
          {kManualOn, "$378", "13:15:02"},
          {kManualOff, "$378", "13:15:03"},
          {kOff, "$378", "13:15:03"}}},
        {"a ring by hand inside a scheduled ring, moved to $278",
         "13:15:00",
         true,
         true,
         {{kOn, "$378", "13:15:00"},
          {kManualOn, "$378", "13:15:02"},
          {kManualOff, "$378", "13:15:03"},
          {kManualOn, "$278", "13:15:03"},
          {kManualOff, "$278", "13:15:03"},
          {kOff, "$378", "13:15:03"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start(Slots({c.slot}), QTime(13, 14, 58, 500));
        ASSERT_TRUE(WaitForTick(QStringLiteral("13:15:02")));
        if (c.byHand) {
            Press();
        }
        if (c.move) {
            ChoosePort(1);
        }
        ASSERT_TRUE(WaitForTick(QStringLiteral("13:15:03")));
        // A line must be on just before the call, or the checks after it would prove nothing.
        ASSERT_TRUE(On(k378) || On(k278));
        form->SwitchBellOffAtEnd();
        EXPECT_FALSE(On(k378));
        EXPECT_FALSE(On(k278));
        EXPECT_EQ(Journal(), c.journal);
    }
}

// The scheduled ring stays on $378; the ring by hand on $278 shares no line with it.
TEST_F(ManualRingTest, ARingByHandOnAnotherPortThanAScheduledRingEndsOnTime) {
    // On a shared port the line would stay on until the later end. Here each port follows its own
    // ring: $278 goes off at 13:15:02 plus 5 s, $378 at the stop tick of 13:15:10. The port is
    // chosen before the press, which puts the ring by hand on $278 from its beginning.
    Start(Slots({"13:15:00"}), QTime(13, 14, 58, 500));
    ASSERT_TRUE(WaitForTick(QStringLiteral("13:15:01")));
    ChoosePort(1);
    ASSERT_TRUE(WaitForTick(QStringLiteral("13:15:02")));
    Press();
    ASSERT_TRUE(WaitForTick(QStringLiteral("13:15:06")));
    EXPECT_TRUE(On(k278));
    EXPECT_TRUE(On(k378));
    ASSERT_TRUE(WaitForTick(QStringLiteral("13:15:07")));
    EXPECT_FALSE(On(k278));
    EXPECT_TRUE(On(k378));
    ASSERT_TRUE(WaitForTick(QStringLiteral("13:15:10")));
    EXPECT_FALSE(On(k378));
    EXPECT_FALSE(On(k278));
    EXPECT_EQ(Journal(), (std::vector<Line>{{kOn, "$378", "13:15:00"},
                                            {kManualOn, "$278", "13:15:02"},
                                            {kManualOff, "$278", "13:15:07"},
                                            {kOff, "$378", "13:15:10"}}));
}

TEST_F(ManualRingTest, AScheduledRingLeftOnTheOldPortIsJournaledWhereTheStopClearsIt) {
    Start(Slots({"13:15:00"}), QTime(13, 14, 58, 500));
    ASSERT_TRUE(WaitForTick(QStringLiteral("13:15:00")));
    ChoosePort(1);
    // Moves the clock from 13:15:00 to 13:15:07; the skipped seconds must not cost the ring its
    // end. The end row has to name $378, where the line was on, although $278 is the chosen port
    // by then.
    clock.Jump(7);
    ASSERT_TRUE(WaitForTick(QStringLiteral("13:15:10")));
    EXPECT_FALSE(On(k378));
    EXPECT_EQ(Journal(),
              (std::vector<Line>{{kOn, "$378", "13:15:00"}, {kOff, "$378", "13:15:10"}}));
}

// Friday rings timetable 1, Saturday timetable 2: both have a slot 1 just around midnight.
TEST_F(ManualRingTest, EachDaysTimetableRingsItsOwnSlotsOnceAcrossMidnight) {
    SchoolYear plan;
    NamedTimetable saturday{2, "Суббота", {}};
    saturday.Slots.Times = Slots({"0:00:03"}).times;
    saturday.Slots.Rings.at(0) = true;
    plan.Timetables.push_back(saturday);
    // Week counts from Monday as 0, so 5 is Saturday, and the value is the number given to the
    // timetable above. The other days are left alone, which keeps Friday on timetable 1.
    plan.Week.at(5) = 2;
    const QDate friday(2024, 3, 8);
    Start(Slots({"23:59:59"}), QDateTime(friday, QTime(23, 59, 57, 500)), plan);
    ASSERT_TRUE(WaitForTick(QStringLiteral("23:59:59")));
    EXPECT_TRUE(On());
    ASSERT_TRUE(WaitForTick(QStringLiteral("0:00:01")));
    EXPECT_FALSE(On());
    ASSERT_TRUE(WaitForTick(QStringLiteral("0:00:03")));
    EXPECT_TRUE(On());
    // The second ring is over at this tick. Going back 14 s from here leads to 23:59:57, two
    // seconds before Friday's slot, so both slot times pass a second time. What has rung must be
    // remembered for each day apart, since both are slot 1, and must outlast the change of day.
    ASSERT_TRUE(WaitForTick(QStringLiteral("0:00:11")));
    // The clock set back to Friday evening: neither day's slot rings again.
    clock.Jump(-14);
    ASSERT_TRUE(WaitForTick(QStringLiteral("23:59:59")));
    EXPECT_FALSE(On());
    ASSERT_TRUE(WaitForTick(QStringLiteral("0:00:03")));
    EXPECT_FALSE(On());
    EXPECT_EQ(Journal(), (std::vector<Line>{{kOn, "$378", "23:59:59"},
                                            {kOff, "$378", "0:00:01"},
                                            {kOn, "$378", "0:00:03"},
                                            {kOff, "$378", "0:00:11"}}));
}

// A ring by hand pressed just before a midnight that changes the day's timetable: Friday's
// ring ends with the hand's, and Saturday's own stop ticks leave the held line alone.
TEST_F(ManualRingTest, ARingByHandAcrossAMidnightThatChangesTheTimetable) {
    struct Case {
        const char* what;
        std::optional<int> saturday;  // the week plan's Saturday
        std::vector<Line> journal;
    };
    // The hand holds the line from 23:59:57 for 8 s, until 0:00:05. Friday's ring begins under it
    // at 23:59:59 and must get its end row at 0:00:05, although the day has changed by then. In
    // the second case Saturday has no timetable at all, and both ends are still due.
    const Case cases[] = {
        {"Saturday rings timetable 2 at 0:00:07",
         2,
         {{kManualOn, "$378", "23:59:57"},
          {kOn, "$378", "23:59:59"},
          {kManualOff, "$378", "0:00:05"},
          {kOff, "$378", "0:00:05"},
          {kOn, "$378", "0:00:07"},
          {kOff, "$378", "0:00:11"}}},
        {"Saturday without bells",
         std::nullopt,
         {{kManualOn, "$378", "23:59:57"},
          {kOn, "$378", "23:59:59"},
          {kManualOff, "$378", "0:00:05"},
          {kOff, "$378", "0:00:05"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SchoolYear plan;
        NamedTimetable saturday{2, "Суббота", {}};
        saturday.Slots.Times = Slots({"0:00:07"}).times;
        saturday.Slots.Rings.at(0) = true;
        plan.Timetables.push_back(saturday);
        // Timetable 2 is part of the plan in both cases; this entry alone decides whether Saturday
        // uses it. No value means a day without bells.
        plan.Week.at(5) = c.saturday;
        plan.ManualRingSeconds = 8;
        Start(Slots({"23:59:59"}), QDateTime(QDate(2024, 3, 8), QTime(23, 59, 55, 500)), plan);
        ASSERT_TRUE(WaitForTick(QStringLiteral("23:59:57")));
        Press();
        // Without the hand, Friday's ring would stop at 0:00:01, as the test above shows. 0:00:04
        // is the last second before the hand lets go.
        for (const char* held : {"23:59:59", "0:00:00", "0:00:01", "0:00:04"}) {
            ASSERT_TRUE(WaitForTick(QString::fromLatin1(held)));
            EXPECT_TRUE(On()) << held;
        }
        ASSERT_TRUE(WaitForTick(QStringLiteral("0:00:05")));
        EXPECT_FALSE(On());
        ASSERT_TRUE(WaitForTick(QStringLiteral("0:00:07")));
        EXPECT_EQ(On(), c.saturday.has_value());
        ASSERT_TRUE(WaitForTick(QStringLiteral("0:00:11")));
        EXPECT_FALSE(On());
        EXPECT_EQ(Journal(), c.journal);
        EXPECT_TRUE(dialogs.boxes.empty());
    }
}

// No port to ring on: the tick goes on without throwing, and the operator hears of the
// port once, however many ticks the ring lasts.
TEST_F(ManualRingTest, ARingByHandWithoutAWorkingPortIsToldOnce) {
    struct Case {
        const char* what;
        bool connects;
        QStringList boxes;
    };
    const Case cases[] = {
        // The scheduled ring's toggle writes where it could not read: a second fault, told
        // once too.
        {"the port fails from before the press",
         true,
         {QStringLiteral("Не удаётся прочитать порт $378,  код = 31."),
          QStringLiteral("Не удаётся записать порт $378,  код = 31.")}},
        {"the connection failed at start",
         false,
         {QStringLiteral("Ошибка при создании объекта Lpt,  драйвер ERROR,  код = 2")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The device is set before Start because the form connects while it is being built. The
        // boxes are emptied before Start too, so that they keep the connection's message but none
        // from the case before.
        platform.SetDeviceAtFirstOpen(c.connects);
        platform.SetDeviceAtSecondOpen(c.connects, 2);
        dialogs.boxes.clear();
        Start(Slots({"10:00:05"}), QTime(10, 0, 0, 500));
        if (c.connects) {
            platform.SetRegisterFails(k378, 31);
        }
        ASSERT_TRUE(WaitForTick(QStringLiteral("10:00:02")));
        Press();
        // The ring's end, a scheduled ring and its stop tick all find no port.
        ASSERT_TRUE(WaitForTick(QStringLiteral("10:00:12")));
        QStringList boxes;
        for (const TRecordingDialogs::Box& box : dialogs.boxes) {
            boxes << box.text;
        }
        EXPECT_EQ(boxes, c.boxes);
        EXPECT_FALSE(On());
    }
    platform.SetDeviceAtFirstOpen(true);
    platform.SetDeviceAtSecondOpen(true);
}

// A save that waits must not hold up the event loop, or the tick of 10:00:07 would not run and the
// bell would ring on. The 12 is entered before the press but not yet saved, so this ring still
// lasts 5 s.
TEST_F(ManualRingTest, ARingByHandEndsOnTimeWhileThePlanWindowsSaveWaitsForABusyFile) {
    Start(Slots({}), QTime(10, 0, 0, 500));
    form->findChild<QAction*>(QStringLiteral("N5"))->trigger();
    auto* window = form->findChild<TPlanWindow*>();
    ASSERT_NE(window, nullptr);
    window->findChild<QSpinBox*>(QStringLiteral("ManualRingSeconds"))->setValue(12);
    ASSERT_TRUE(WaitForTick(QStringLiteral("10:00:02")));
    Press();
    SQLite::Database other("Baza.db", SQLite::OPEN_READWRITE);
    // The exclusive transaction keeps the window's save from finishing until the ROLLBACK.
    // Saving() is checked once more after the line is off, which shows that the ring ended during
    // the wait and not after it.
    other.exec("BEGIN EXCLUSIVE");
    ASSERT_TRUE(WaitForTick(QStringLiteral("10:00:05")));
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("SaveButton")),
                      Qt::LeftButton);
    ASSERT_TRUE(window->Saving());
    ASSERT_TRUE(WaitForTick(QStringLiteral("10:00:06")));
    EXPECT_TRUE(On());
    ASSERT_TRUE(WaitForTick(QStringLiteral("10:00:07")));
    EXPECT_FALSE(On());
    EXPECT_TRUE(window->Saving());
    other.exec("ROLLBACK");
    ASSERT_TRUE(QTest::qWaitFor([window] { return !window->Saving(); }, TSaveRetry::kDeadlineMs));
    EXPECT_TRUE(dialogs.boxes.empty());
    // The saved length is the next ring's; the one that rang kept its own.
    EXPECT_EQ(form->TodaysTimetable().Plan()->ManualRingSeconds, 12);
    const std::vector<Line> journal = Journal();
    ASSERT_EQ(journal.size(), 3u);
    EXPECT_EQ(journal[0], (Line{kManualOn, "$378", "10:00:02"}));
    EXPECT_EQ(journal[1], (Line{kManualOff, "$378", "10:00:07"}));
    // The second is not compared, because it depends on when the save got through after the
    // ROLLBACK.
    EXPECT_EQ(journal[2].kind, journal_kind::kSaved);
}

// The end request the system's SIGTERM makes, during a ring by hand: the program leaves by
// the one way out with status 0.
TEST_F(ManualRingTest, AnEndRequestDuringARingByHandOpensTheRelayAndJournalsTheEnd) {
    Start(Slots({}), QTime(10, 0, 0, 500));
    ASSERT_TRUE(WaitForTick(QStringLiteral("10:00:02")));
    Press();
    ASSERT_TRUE(On());
    // The ring lasts 5 s, so 1.2 s after the press it is still on and the request arrives in the
    // middle of it. The timer fires inside Run(), which returns because of the request.
    QTimer::singleShot(1200, application.get(), [this] {
        EXPECT_TRUE(On());
        application->Guard([this] { application->EndFromSystem(); });
    });
    const int status = application->Run();
    // With Run() over, no later tick ends the ring, so this call has to open the relay and journal
    // the end.
    application->Guard([this] { form->SwitchBellOffAtEnd(); });
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(On());
    const std::vector<Line> journal = Journal();
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_EQ(journal[0], (Line{kManualOn, "$378", "10:00:02"}));
    EXPECT_EQ(journal[1].kind, kManualOff);
    // Journal() leaves out the end row, so the file is read again; that call has already flushed
    // it. With the program's end as the last row, the ring's end must have been written before it.
    const std::vector<TJournalEntry> all =
        TJournalFile(QStringLiteral("zvonar-journal.tsv")).ReadAll();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back().kind, journal_kind::kEnd);
    EXPECT_TRUE(dialogs.boxes.empty());
}

}  // namespace
