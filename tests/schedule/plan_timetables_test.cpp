/*
 * Exercises adding, renaming and removing timetables in a plan held in memory. A refused edit
 * throws EPlanRefused, whose text is compared word for word because it says what to do next. The
 * tests start from TwoExtra and rely on the ids it yields; the main timetable has an id and a name
 * but no entry in Timetables.
 */
#include <gtest/gtest.h>

#include <string>

#include "plan_timetables.h"
#include "school_year.h"

namespace {

using namespace std::chrono;

// The two timetables get ids 2 and 3, in this order, since 1 is the main one. The tests below use
// these numbers directly.
SchoolYear TwoExtra() {
    SchoolYear plan;
    AddTimetable(plan, "Понедельник", {});
    AddTimetable(plan, "Сокращённый", {});
    return plan;
}

TEST(PlanTimetablesTest, NewTimetablesTakeTheNextFreeIdAndATrimmedName) {
    SchoolYear plan = TwoExtra();
    EXPECT_EQ(AddTimetable(plan, "  Суббота \t", {}), 4);
    EXPECT_EQ(TimetableName(plan, 4), "Суббота");
    // An id freed at the end is not handed out twice while a higher one stands.
    RemoveTimetable(plan, 2);
    // Ids 3 and 4 still stand, so the next is 5 and the gap at 2 stays open.
    EXPECT_EQ(AddTimetable(plan, "Снова", {}), 5);
    EXPECT_EQ(TimetableName(plan, kMainTimetable), "Основное");
    EXPECT_TRUE(SchoolYearProblems(plan).empty());
}

TEST(PlanTimetablesTest, NamesMustBeGivenAndFree) {
    struct Case {
        const char* name;
        const char* refusal;
    };
    const Case cases[] = {
        {"", "Введите название расписания."},
        {"   ", "Введите название расписания."},
        {"Основное", "Расписание «Основное» уже есть; выберите другое название."},
        {" Сокращённый ", "Расписание «Сокращённый» уже есть; выберите другое название."},
    };
    // Names are trimmed before they are judged: three spaces count as no name, and the padded
    // fourth name clashes with timetable 3.
    for (const Case& c : cases) {
        SchoolYear plan = TwoExtra();
        const SchoolYear before = plan;
        try {
            AddTimetable(plan, c.name, {});
            // ADD_FAILURE records the failure and goes on, so the rename below is still tried.
            ADD_FAILURE() << "added «" << c.name << "»";
        } catch (const EPlanRefused& e) {
            EXPECT_EQ(std::string(e.what()), c.refusal) << c.name;
        }
        try {
            RenameTimetable(plan, 2, c.name);
            ADD_FAILURE() << "renamed to «" << c.name << "»";
        } catch (const EPlanRefused& e) {
            EXPECT_EQ(std::string(e.what()), c.refusal) << c.name;
        }
        EXPECT_EQ(plan.Timetables.size(), before.Timetables.size());
        EXPECT_EQ(plan.Timetables.at(0).Name, "Понедельник");
    }
}

TEST(PlanTimetablesTest, RenamingToItsOwnNameIsNoClash) {
    SchoolYear plan = TwoExtra();
    // Once trimmed, the new name equals the one timetable 3 already has, so the search for a clash
    // has to leave out the timetable being renamed.
    RenameTimetable(plan, 3, "Сокращённый ");
    EXPECT_EQ(TimetableName(plan, 3), "Сокращённый");
}

TEST(PlanTimetablesTest, TimetableOneCanBeNeitherRenamedNorRemoved) {
    SchoolYear plan = TwoExtra();
    EXPECT_THROW(RenameTimetable(plan, kMainTimetable, "Другое"), EPlanRefused);
    EXPECT_THROW(RemoveTimetable(plan, kMainTimetable), EPlanRefused);
    EXPECT_THROW(RemoveTimetable(plan, 9), EPlanRefused);
    EXPECT_EQ(plan.Timetables.size(), 2u);
}

TEST(PlanTimetablesTest, ATimetableStillNamedIsKeptAndTheRefusalSaysWhere) {
    SchoolYear plan = TwoExtra();
    plan.Week.at(0) = 2;
    plan.Week.at(5) = 2;
    plan.Calendar.push_back({2025y / January / 9, 2025y / January / 10, 2});
    plan.Calendar.push_back({2025y / March / 7, 2025y / March / 7, 3});
    try {
        RemoveTimetable(plan, 2);
        FAIL() << "removed";
    } catch (const EPlanRefused& e) {
        // Weekdays are listed first, then calendar ranges. The March range names timetable 3 and
        // so is absent from the text.
        EXPECT_EQ(std::string(e.what()),
                  "Расписание «Понедельник» ещё назначено: неделя, Понедельник, неделя, "
                  "Суббота, календарь 2025-01-09 – 2025-01-10. Сначала выберите там другое "
                  "расписание.");
    }
    ASSERT_NE(plan.Find(2), nullptr);

    // Once nothing names it, it goes, and the plan still passes its checks.
    plan.Week.at(0) = kMainTimetable;
    // An empty weekday means no bells, so it names no timetable either.
    plan.Week.at(5).reset();
    plan.Calendar.erase(plan.Calendar.begin());
    RemoveTimetable(plan, 2);
    EXPECT_EQ(plan.Find(2), nullptr);
    EXPECT_NE(plan.Find(3), nullptr);
    EXPECT_TRUE(SchoolYearProblems(plan).empty());
}

}  // namespace
