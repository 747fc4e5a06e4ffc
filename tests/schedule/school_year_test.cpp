/*
 * Tests the school year's plan at two levels: first the pure rules, which pick a day's timetable,
 * list a plan's faults and parse dates, then its storage in the database file. Plan builds the
 * sample that nearly all of them share, and tests spoil or extend a fresh copy of it, reaching
 * into its lists by index. The storage tests save through the fixture's connection and often read
 * back through another one, so that they see what was committed to the file. Loading checks the
 * plan as well as saving, since the tables can be edited by hand.
 */
#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "ado_connection.h"
#include "database_error.h"
#include "school_year.h"
#include "school_year_store.h"
#include "scratch_folder.h"

namespace {

using namespace std::chrono;

// Ids of the sample's own timetables; they start at 2 because 1 is the main timetable.
constexpr int kMonday = 2;
constexpr int kShort = 3;

// Fills only the first slot; the others keep the defaults of the slots type.
NamedTimetable Timetable(int id, const std::string& name, const std::string& first) {
    NamedTimetable t{id, name, {}};
    t.Slots.Times.at(0) = first;
    t.Slots.Rings.at(0) = true;
    return t;
}

// A school's year in small: Mondays have their own timetable, weekends no bells, a winter
// holiday with a worked Saturday inside it, and shortened days.
SchoolYear Plan() {
    SchoolYear plan;
    // Index 0 is Monday and index 6 Sunday; nullopt is a day without bells, which differs from
    // naming the main timetable.
    plan.Week = {kMonday,        kMainTimetable, kMainTimetable, kMainTimetable,
                 kMainTimetable, std::nullopt,   std::nullopt};
    plan.Timetables = {Timetable(kMonday, "Понедельник", "8:30:00"),
                       Timetable(kShort, "Сокращённый", "8:00:00")};
    // The entries are not in date order, and the tests below refer to them by index: 0 is the
    // holiday, 1 the worked Saturday inside it.
    plan.Calendar = {
        {2024y / December / 30, 2025y / January / 8, std::nullopt},
        {2025y / January / 4, 2025y / January / 4, kMainTimetable},
        {2024y / February / 29, 2024y / February / 29, kShort},
        {2024y / March / 7, 2024y / March / 8, kShort},
    };
    return plan;
}

TEST(ActiveTimetableTest, DecidesEachDay) {
    const SchoolYear plan = Plan();
    struct Case {
        year_month_day date;
        std::optional<int> rings;
    };
    // 4 January 2025 lies in both the ten-day holiday and a one-day range, and the one-day range
    // decides. A range beats the weekday too: 29 February 2024 is a Thursday, yet it gets the
    // short timetable.
    const Case cases[] = {
        {2024y / March / 4, kMonday},  // weekdays
        {2024y / March / 5, kMainTimetable},
        {2024y / March / 9, std::nullopt},
        {2024y / March / 10, std::nullopt},  // Sunday, then past midnight Monday
        {2024y / March / 11, kMonday},
        {2024y / December / 27, kMainTimetable},  // around and inside the holiday
        {2024y / December / 30, std::nullopt},
        {2025y / January / 3, std::nullopt},
        {2025y / January / 4, kMainTimetable},  // a worked Saturday inside it
        {2025y / January / 5, std::nullopt},
        {2025y / January / 8, std::nullopt},
        {2025y / January / 9, kMainTimetable},
        {2024y / February / 28, kMainTimetable},  // a leap day
        {2024y / February / 29, kShort},
        {2024y / March / 1, kMainTimetable},
        {2024y / March / 7, kShort},  // a two-day range, its first and last day
        {2024y / March / 8, kShort},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(IsoDateText(c.date));
        EXPECT_EQ(ActiveTimetable(&plan, c.date), c.rings);
    }
}

TEST(ActiveTimetableTest, WithoutAPlanTimetableOneRingsEveryDay) {
    // 10 March 2024 is a Sunday, which the sample plan keeps silent; with a null plan even that
    // day gets the main timetable.
    for (const year_month_day date :
         {2024y / March / 10, 2024y / December / 31, 2024y / February / 29}) {
        EXPECT_EQ(ActiveTimetable(nullptr, date), kMainTimetable);
    }
}

TEST(ActiveTimetableTest, OfEqualRangesTheLaterWins) {
    SchoolYear plan = Plan();
    // The same two days as the sample's last range, which names kShort; the added entry silences
    // them.
    plan.Calendar.push_back({2024y / March / 7, 2024y / March / 8, std::nullopt});
    EXPECT_EQ(ActiveTimetable(&plan, 2024y / March / 8), std::nullopt);
}

TEST(SchoolYearProblemsTest, NamesWhatIsWrong) {
    struct Case {
        const char* what;
        std::function<void(SchoolYear&)> spoil;
        const char* problem;
    };
    // Each case breaks one thing only, because the check below expects exactly one problem in the
    // list.
    const Case cases[] = {
        {"timetable 1's number",
         [](SchoolYear& p) {
             p.Timetables[0].Id = 1;
             // Monday names id 2, which disappears when that timetable is renumbered to 1. Left in
             // place, it would add a second problem, about a missing timetable.
             p.Week.at(0).reset();
         },
         "Расписание 1: номер повторяется или меньше 2"},
        {"a taken name", [](SchoolYear& p) { p.Timetables[1].Name = "Основное"; },
         "Расписание 3: название «Основное» уже занято"},
        {"no name", [](SchoolYear& p) { p.Timetables[1].Name.clear(); },
         "Расписание 3: нет названия"},
        {"a weekday's timetable", [](SchoolYear& p) { p.Week.at(6) = 9; },
         "День недели 7: нет расписания 9"},
        {"a range backwards", [](SchoolYear& p) { p.Calendar[0].Last = 2024y / December / 1; },
         "Календарь, 2024-12-30 – 2024-12-01: конец раньше начала"},
        {"a date", [](SchoolYear& p) { p.Calendar[0].First = 2023y / February / 29; },
         "Календарь, 2023-02-29 – 2025-01-08: нет такой даты"},
        {"a range's timetable", [](SchoolYear& p) { p.Calendar[1].Timetable = 4; },
         "Календарь, 2025-01-04 – 2025-01-04: нет расписания 4"},
        {"no manual ring", [](SchoolYear& p) { p.ManualRingSeconds = 0; },
         "Ручной звонок: 0 с (можно от 1 до 600 с)"},
        {"a manual ring too long", [](SchoolYear& p) { p.ManualRingSeconds = 601; },
         "Ручной звонок: 601 с (можно от 1 до 600 с)"},
    };
    EXPECT_TRUE(SchoolYearProblems(Plan()).empty());
    // Texts written under a 12-hour or a dotted time form are the operator's times too.
    SchoolYear twelveHour = Plan();
    twelveHour.Timetables[0].Slots.Times.at(4) = "2:05:00 PM";
    twelveHour.Timetables[0].Slots.Times.at(5) = "14.05.00";
    EXPECT_TRUE(SchoolYearProblems(twelveHour).empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SchoolYear plan = Plan();
        c.spoil(plan);
        // Compares the whole list, so a further problem fails the case just as a wrong text does.
        EXPECT_EQ(SchoolYearProblems(plan), std::vector<std::string>{c.problem});
    }
}

TEST(IsoDateTest, ReadsOnlyRealDatesInTheirOneForm) {
    EXPECT_EQ(ParseIsoDate("2024-02-29"), 2024y / February / 29);
    for (const char* text :
         {"2023-02-29", "2024-2-29", "2024-02-29 ", "24-02-29xx", "2024-13-01", "2024-+1-01", ""}) {
        // The length alone does not decide: "24-02-29xx" and "2024-+1-01" both have the ten
        // characters of a proper date. The first has its dashes in the wrong places, the second a
        // sign where a digit belongs.
        EXPECT_EQ(ParseIsoDate(text), std::nullopt) << text;
    }
}

class SchoolYearStoreTest : public ::testing::Test {
  protected:
    // connection_ has held the path since construction but opens only here, once the file exists.
    // The two small tables stand for a database that has never had a plan.
    void SetUp() override {
        SQLite::Database db(file_, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec(
            "CREATE TABLE zvon (z1 TEXT); INSERT INTO zvon VALUES ('8:00:00');"
            "CREATE TABLE vkl (r1 BOOLEAN); INSERT INTO vkl VALUES (1);");
        connection_.Open();
        // As the window's connection is once it has started: it never waits for a lock.
        sqlite3_busy_timeout(connection_.Database().getHandle(), 0);
    }
    std::string Bytes() const {
        std::ifstream in(file_, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Counts the rows of the schema table, so anything a save creates raises the number.
    int Tables() {
        return connection_.Database().execAndGet("SELECT count(*) FROM sqlite_master").getInt();
    }

    // The order matters: file_ is made from folder_ and connection_ from file_, and on the way out
    // the connection is destroyed before the folder.
    TScratchFolder folder_;
    std::string file_ = folder_.Path("Baza.db");
    TADOConnection connection_{file_};
};

TEST_F(SchoolYearStoreTest, AFileWithoutThePlanHasNoneAndIsNotTouched) {
    const std::string before = Bytes();
    EXPECT_EQ(LoadSchoolYear(connection_.Database()), std::nullopt);
    EXPECT_EQ(Bytes(), before);
}

TEST_F(SchoolYearStoreTest, ASavedPlanReadsBackAndLeavesTheMainTimetable) {
    ASSERT_EQ(SaveSchoolYear(connection_, Plan()), TSaveOutcome::Saved);
    // A separate read-only connection sees only what has been committed, not anything pending in
    // connection_.
    SQLite::Database other(file_, SQLite::OPEN_READONLY);
    const auto plan = LoadSchoolYear(other);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->Week, Plan().Week);
    ASSERT_EQ(plan->Timetables.size(), 2u);
    EXPECT_EQ(plan->Timetables[0].Name, "Понедельник");
    EXPECT_EQ(plan->Timetables[0].Slots.Times, Plan().Timetables[0].Slots.Times);
    EXPECT_EQ(plan->Timetables[0].Slots.Rings, Plan().Timetables[0].Slots.Rings);
    ASSERT_EQ(plan->Calendar.size(), 4u);
    EXPECT_EQ(plan->Calendar[1].First, 2025y / January / 4);
    EXPECT_EQ(plan->Calendar[1].Timetable, kMainTimetable);
    EXPECT_EQ(plan->Calendar[0].Timetable, std::nullopt);
    // z1 '8:00:00' joined to r1 1 gives "8:00:001", so the save has left both main tables alone.
    EXPECT_EQ(other.execAndGet("SELECT z1 || r1 FROM zvon, vkl").getString(), "8:00:001");

    // A second save replaces the first rather than adding to it.
    SchoolYear fewer = Plan();
    // One range is left of four; a save that added to the old rows would load five.
    fewer.Calendar.resize(1);
    ASSERT_EQ(SaveSchoolYear(connection_, fewer), TSaveOutcome::Saved);
    EXPECT_EQ(LoadSchoolYear(other)->Calendar.size(), 1u);
}

TEST_F(SchoolYearStoreTest, TheManualRingsLengthIsKeptAndFiveWhereNotSet) {
    SchoolYear plan = Plan();
    plan.ManualRingSeconds = 12;
    ASSERT_EQ(SaveSchoolYear(connection_, plan), TSaveOutcome::Saved);
    SQLite::Database& db = connection_.Database();
    EXPECT_EQ(LoadSchoolYear(db)->ManualRingSeconds, 12);
    // Typed by hand as text, it still reads.
    db.exec("UPDATE nastroyki SET znachenie = '30'");
    EXPECT_EQ(LoadSchoolYear(db)->ManualRingSeconds, 30);
    db.exec("DELETE FROM nastroyki");
    // The table is there but has no row, so the default applies; further down the table itself is
    // gone, with the same result.
    EXPECT_EQ(LoadSchoolYear(db)->ManualRingSeconds, 5);
    // A plan saved before the table existed.
    db.exec("DROP TABLE nastroyki");
    const auto older = LoadSchoolYear(db);
    ASSERT_TRUE(older);
    EXPECT_EQ(older->ManualRingSeconds, 5);
    EXPECT_EQ(older->Timetables.size(), 2u);
}

TEST_F(SchoolYearStoreTest, AHeldFileIsBusyAtOnceAndTheNextTrySaves) {
    SQLite::Database other(file_, SQLite::OPEN_READWRITE);
    // Takes the write lock but still lets others read. With the busy timeout at 0 the save gives
    // up at once, and it reports Busy as a result instead of throwing.
    other.exec("BEGIN IMMEDIATE");
    const std::string before = Bytes();
    EXPECT_EQ(SaveSchoolYear(connection_, Plan()), TSaveOutcome::Busy);
    other.exec("ROLLBACK");
    EXPECT_EQ(Bytes(), before);
    EXPECT_EQ(SaveSchoolYear(connection_, Plan()), TSaveOutcome::Saved);
    EXPECT_TRUE(LoadSchoolYear(connection_.Database()));
}

TEST_F(SchoolYearStoreTest, ARefusedPlanCreatesNoTables) {
    SchoolYear plan = Plan();
    // No timetable has id 7. The table count shows that the refusal leaves no empty tables behind.
    plan.Week.at(0) = 7;
    const int before = Tables();
    EXPECT_THROW(SaveSchoolYear(connection_, plan), EDatabaseError);
    EXPECT_EQ(Tables(), before);
}

TEST_F(SchoolYearStoreTest, APlanSpoiltByHandIsReportedInWords) {
    ASSERT_EQ(SaveSchoolYear(connection_, Plan()), TSaveOutcome::Saved);
    struct Case {
        const char* sql;
        const char* message;
    };
    // Two kinds of fault are mixed here: values that cannot be read, whose message names the
    // table, and values that read well but break a rule, whose message is the one
    // SchoolYearProblems gives.
    const Case cases[] = {
        {"INSERT INTO kalendar VALUES ('9.1.2025', '2025-01-09', NULL)",
         "Таблица kalendar: «9.1.2025» не дата вида 2025-01-09"},
        {"UPDATE nedelya SET raspisanie = 5 WHERE den = 3", "День недели 3: нет расписания 5"},
        {"INSERT INTO nedelya VALUES (8, 1)",
         "Таблица nedelya: день 8 (дни с 1, понедельник, по 7, воскресенье)"},
        {"UPDATE nastroyki SET znachenie = '5 с'",
         "Таблица nastroyki: ruchnoy_zvonok «5 с» не число секунд"},
        {"UPDATE nastroyki SET znachenie = NULL",
         "Таблица nastroyki: ruchnoy_zvonok «» не число секунд"},
        {"UPDATE nastroyki SET znachenie = -3", "Ручной звонок: -3 с (можно от 1 до 600 с)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        // Each case is undone, so that the next starts from the good plan. ROLLBACK TO leaves the
        // savepoint open, and RELEASE is what ends it and the transaction it began.
        connection_.Database().exec("SAVEPOINT spoil");
        connection_.Database().exec(c.sql);
        try {
            // Has to load through the same connection, since the spoilt row is never committed.
            LoadSchoolYear(connection_.Database());
            ADD_FAILURE() << "no error";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
        connection_.Database().exec("ROLLBACK TO spoil; RELEASE spoil");
    }
}

}  // namespace
