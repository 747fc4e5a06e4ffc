/*
 * Checks which timetable the bell follows from day to day, above all across midnight, by reading
 * the bell line in the simulated port after ticks. The fixture's test saves a plan, starts the
 * form just before midnight and lets the real timer run on a moving clock. The other tests set the
 * clock and call the tick by hand, for a store without a plan, a plan saved while the program runs
 * and a plan that cannot be read.
 */
#include <gtest/gtest.h>

#include <SQLiteCpp/Database.h>

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <memory>

#include "ado_connection.h"
#include "application.h"
#include "bell_rules.h"
#include "school_year_store.h"
#include "simulated_platform.h"
#include "times.h"
#include "ui_test_support.h"

namespace {

constexpr uint16_t k378 = 0x378;
// The Id of Saturday's timetable, not a weekday number; 1 is the main timetable.
constexpr int kSaturday = 2;

// Weekdays ring timetable 1, Saturdays their own, Sundays nothing. Both timetables ring
// 23:59:59; only timetable 1 rings 0:00:03.
Timetable MainTimetable() {
    Timetable t;
    t.times.fill("7:00:00");
    t.times.at(0) = "23:59:59";
    t.flags.at(0) = true;
    t.times.at(1) = "0:00:03";
    t.flags.at(1) = true;
    return t;
}

// Writes the plan to an existing Baza.db through a connection of its own, so it has to run after
// WriteDatabase and before the program that is to read it.
void SavePlan() {
    SchoolYear plan;
    // Week counts from Monday as 0, so 5 is Saturday and 6 Sunday; the days left alone keep
    // timetable 1.
    plan.Week.at(5) = kSaturday;
    plan.Week.at(6).reset();
    NamedTimetable saturday{kSaturday, "Суббота", {}};
    const Timetable main = MainTimetable();
    // Saturday has the same times but only the first flag, so 0:00:03 is listed there and must
    // stay silent.
    saturday.Slots.Times = main.times;
    saturday.Slots.Rings.at(0) = true;
    plan.Timetables.push_back(saturday);
    TADOConnection connection("Baza.db");
    connection.Open();
    ASSERT_EQ(SaveSchoolYear(connection, plan), TSaveOutcome::Saved);
}

class SchoolYearTickTest : public ::testing::Test {
  protected:
    // The old form goes first, since it was built on the application that is replaced below. The
    // clock is set before the new form exists, so the form starts on the evening's date.
    void Start(const QDate& day) {
        form.reset();
        QFile::remove(QStringLiteral("Baza.db"));
        WriteDatabase(MainTimetable());
        SavePlan();
        platform.SetPortPresent(k378);
        // 1.5 seconds before the 23:59:59 bell and 2.5 before midnight.
        clock.Set(QDateTime(day, QTime(23, 59, 57, 500)));
        application = std::make_unique<TApplication>(dialogs, clock, TimeFormat::Russian(),
                                                     QStringLiteral("Zvonar"));
        form = std::make_unique<TForm1>(*application, platform);
    }
    // Polls the clock label while events run, so the real timer keeps ticking. The calls must
    // follow the order of time; the widest gap between awaited seconds is 2, within the limit of
    // 3. Polling every 5 ms lets the caller read the bell line within the second it waited for.
    bool WaitForTick(const char* text) {
        QElapsedTimer waited;
        waited.start();
        while (form->findChild<QLabel*>(QStringLiteral("Label2"))->text() !=
               QString::fromLatin1(text)) {
            if (waited.elapsed() > 3000) {
                return false;
            }
            QTest::qWait(5);
        }
        return true;
    }
    bool On() const { return (platform.DataRegister(k378) & kBellLineMask) != 0; }

    // Members are destroyed in reverse order: the form, then the application, then the clock,
    // dialogs and platform they were built on.
    TWorkingFolder folder;
    SimulatedPlatform platform;
    TRecordingDialogs dialogs;
    TMovingClock clock;
    std::unique_ptr<TApplication> application;
    std::unique_ptr<TForm1> form;
};

TEST_F(SchoolYearTickTest, TheTimetableChangesAtMidnight) {
    struct Case {
        QDate evening;
        bool ringsBefore;  // at 23:59:59
        bool ringsAfter;   // at 0:00:03
    };
    const Case cases[] = {
        {QDate(2024, 3, 8), true, false},   // Friday to a Saturday of its own timetable
        {QDate(2024, 3, 9), true, false},   // Saturday to a Sunday without bells
        {QDate(2024, 3, 10), false, true},  // Sunday to Monday
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.evening.toString(Qt::ISODate).toStdString());
        Start(c.evening);
        ASSERT_TRUE(WaitForTick("23:59:59"));
        EXPECT_EQ(On(), c.ringsBefore);
        // A stop tick after midnight ends the evening's ring, on a day without bells too.
        ASSERT_TRUE(WaitForTick("0:00:01"));
        EXPECT_FALSE(On());
        ASSERT_TRUE(WaitForTick("0:00:03"));
        EXPECT_EQ(On(), c.ringsAfter);
        // An unreadable plan would be reported in a box, so none may appear.
        EXPECT_TRUE(dialogs.boxes.empty());
    }
}

std::string FileBytes(const QString& name) {
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

TEST(SchoolYearAbsentTest, TheFileAndTheBellAreAsBefore) {
    TWorkingFolder folder;
    WriteDatabase(MainTimetable());
    const std::string before = FileBytes(QStringLiteral("Baza.db"));
    {
        TProgramFixture program;
        const auto lineAt = [&program](const QDateTime& moment) {
            program.clock.now = moment;
            program.form->Timer1Timer();
            return (program.platform.DataRegister(k378) & kBellLineMask) != 0;
        };
        // A Sunday night: timetable 1 rings on every day.
        const QDate sunday(2024, 3, 10);
        EXPECT_FALSE(lineAt(QDateTime(sunday, QTime(23, 59, 58))));
        EXPECT_TRUE(lineAt(QDateTime(sunday, QTime(23, 59, 59))));
        // This tick ends the ring begun at 23:59:59; otherwise the line would still be on and the
        // check at 0:00:03 would prove nothing.
        EXPECT_FALSE(lineAt(QDateTime(sunday.addDays(1), QTime(0, 0, 1))));
        EXPECT_TRUE(lineAt(QDateTime(sunday.addDays(1), QTime(0, 0, 3))));
        EXPECT_TRUE(program.dialogs.boxes.empty());
    }
    EXPECT_EQ(FileBytes(QStringLiteral("Baza.db")), before);
    // SQLite keeps its rollback journal under this name while a transaction is open.
    EXPECT_FALSE(QFile::exists(QStringLiteral("Baza.db-journal")));
}

TEST(SchoolYearSavedTest, RingsFromTheNextTick) {
    TWorkingFolder folder;
    WriteDatabase(MainTimetable());
    TProgramFixture program;
    const auto lineAt = [&program](const QTime& time) {
        program.clock.now = QDateTime(QDate(2024, 3, 10), time);  // a Sunday
        program.form->Timer1Timer();
        return (program.platform.DataRegister(k378) & kBellLineMask) != 0;
    };
    EXPECT_FALSE(lineAt(QTime(0, 0, 2)));
    EXPECT_TRUE(lineAt(QTime(0, 0, 3)));
    // The ring has to be over before the save, or the silence checked at the end could not be told
    // from it.
    EXPECT_FALSE(lineAt(QTime(0, 0, 11)));

    SchoolYear plan;
    plan.Week.at(6).reset();
    // Saved through the running form, with no restart. This Sunday followed timetable 1 until now,
    // so 23:59:59 would have rung without the new plan.
    ASSERT_EQ(program.form->TodaysTimetable().Save(program.form->Connection(), plan),
              TSaveOutcome::Saved);
    EXPECT_FALSE(lineAt(QTime(23, 59, 59)));
}

TEST(SchoolYearSpoiltTest, IsReportedAtStartAndTimetableOneRings) {
    TWorkingFolder folder;
    WriteDatabase(MainTimetable());
    SavePlan();
    {
        SQLite::Database db("Baza.db", SQLite::OPEN_READWRITE);
        // Written with plain SQL to get the misshapen date past SaveSchoolYear. SavePlan runs
        // first, so the table is there, and the scope closes this connection before the program
        // starts.
        db.exec("INSERT INTO kalendar VALUES ('9.1.2025', '2025-01-09', NULL)");
    }
    TProgramFixture program;
    ASSERT_EQ(program.dialogs.boxes.size(), 1u);
    EXPECT_TRUE(program.dialogs.boxes[0].error);
    EXPECT_EQ(program.dialogs.boxes[0].text,
              QStringLiteral("Расписания и календарь не прочитаны, звонки идут по основному "
                             "расписанию каждый день:\nТаблица kalendar: «9.1.2025» не дата вида "
                             "2025-01-09."));
    // The saved plan leaves Sundays without bells, so a ring here shows that the whole plan was
    // set aside and not just the bad row.
    program.clock.now = QDateTime(QDate(2024, 3, 10), QTime(23, 59, 59));
    program.form->Timer1Timer();
    EXPECT_NE(program.platform.DataRegister(k378) & kBellLineMask, 0);
}

}  // namespace
