/*
 * Drives the timetable and calendar window by its widgets, inside a whole program running on a
 * real Baza.db in a working folder. A test changes the window, clicks the save button and then
 * checks three places that must agree: the file, read over a separate connection or byte by byte,
 * the window's own labels and lists, and the bell line in the simulated port's data register.
 * Saving can outlast the click, so tests with a locked file wait on Saving() while events run.
 * Dialog texts are recorded by the program fixture and pile up until Restart builds a new one.
 */
#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <memory>

#include "bell_rules.h"
#include "plan_window.h"
#include "save_retry.h"
#include "school_year_store.h"
#include "ui_test_support.h"

namespace {

// Counted from Monday as 1, like the WeekBox names; the stored Week counts from 0, so Tuesday is
// Week.at(kTuesday - 1).
constexpr int kTuesday = 2;  // the fixture's day, 2024-03-05

// Timetable 1 rings 8:30:00 only.
Timetable Main() {
    Timetable t;
    t.times.fill("7:00:00");
    t.times.at(0) = "8:30:00";
    t.flags.at(0) = true;
    // A time without its flag: it must neither ring nor be named as the next bell.
    t.times.at(1) = "9:15:00";
    return t;
}

// A file that cannot be opened reads as empty.
QByteArray FileBytes() {
    QFile file(QStringLiteral("Baza.db"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Reads through its own read-only connection, so it sees what has been committed to the file and
// not what the window or the running program holds in memory.
std::optional<SchoolYear> StoredPlan() {
    SQLite::Database db("Baza.db", SQLite::OPEN_READONLY);
    return LoadSchoolYear(db);
}

// Starts each test with a fresh database, program and open window. The helpers find widgets by
// object name at the moment of the call, so they keep working after Restart has replaced the
// program.
class PlanWindowTest : public ::testing::Test {
  protected:
    void SetUp() override { Restart(); }
    // A fresh store and program, the window open.
    void Restart(const TClock* clock = nullptr) {
        // The old program goes before its database file is removed and written anew; the new one
        // is built only once the file is in place.
        program.reset();
        QFile::remove(QStringLiteral("Baza.db"));
        WriteDatabase(Main());
        program = std::make_unique<TProgramFixture>(true, clock);
        Open();
    }
    // ASSERT macros need a function returning void, and a failed one leaves only this helper, not
    // the test that called it.
    void Open() const {
        program->Find<QAction>(QStringLiteral("N5"))->trigger();
        ASSERT_NE(Window(), nullptr);
        ASSERT_TRUE(Window()->isVisible());
    }
    TPlanWindow* Window() const { return program->form->findChild<TPlanWindow*>(); }
    template <class T>
    T* Child(const QString& name) const {
        // The check is EXPECT because a function that returns a value cannot use ASSERT; it puts
        // the missing widget's name in the report.
        T* child = Window()->findChild<T*>(name);
        EXPECT_NE(child, nullptr) << name.toStdString();
        return child;
    }
    void Click(const char* button) const {
        QTest::mouseClick(Child<QPushButton>(QString::fromLatin1(button)), Qt::LeftButton);
    }
    // The new timetable becomes the one shown: tests go on to edit or remove it without calling
    // Select.
    void Add(const QString& name) const {
        Child<QLineEdit>(QStringLiteral("NameEdit"))->setText(name);
        Click("AddButton");
    }
    void Select(const QString& timetable) const {
        auto* list = Child<QListWidget>(QStringLiteral("TimetableList"));
        const auto found = list->findItems(timetable, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << timetable.toStdString();
        list->setCurrentItem(found.front());
    }
    void Choose(QComboBox* box, const QString& timetable) const {
        // findText gives -1 for a missing name, and setting that index would silently clear the
        // choice, so it is checked first.
        const int index = box->findText(timetable);
        ASSERT_GE(index, 0) << timetable.toStdString();
        box->setCurrentIndex(index);
    }
    // 1 Monday .. 7 Sunday
    QComboBox* Day(int day) const { return Child<QComboBox>(QStringLiteral("WeekBox%1").arg(day)); }
    // Entry k has its hour in Edit(2k-1) and its minute in Edit(2k): Edit(3) and Edit(4) belong to
    // the second entry, Edit(80) is the minute of the fortieth.
    QLineEdit* Edit(int n) const { return Child<QLineEdit>(QStringLiteral("Edit%1").arg(n)); }
    std::string Today() const {
        return Child<QLabel>(QStringLiteral("TodayLabel"))->text().toStdString();
    }
    std::vector<std::string> Boxes() const {
        std::vector<std::string> texts;
        for (const auto& box : program->dialogs.boxes) {
            texts.push_back(box.text.toStdString());
        }
        return texts;
    }
    // The bell timer's tick at this second of the fixture's day: whether the line is on after.
    bool RingsAt(int hour, int minute, int second) const {
        // The time is set before the tick is called by hand, since the tick acts on the clock it
        // finds. A ring begun by one call lasts into later calls until a tick ends it.
        program->SetTime(hour, minute, second);
        program->form->Timer1Timer();
        return (program->platform.DataRegister(0x378) & kBellLineMask) != 0;
    }

    TWorkingFolder folder;
    std::unique_ptr<TProgramFixture> program;
};

TEST_F(PlanWindowTest, OpensFromTheMenuAboveTheJournalAndSaysWhatRingsToday) {
    QStringList order;
    for (const QAction* action : program->Find<QMenu>(QStringLiteral("N1"))->actions()) {
        order << action->objectName();
    }
    EXPECT_EQ(order, (QStringList{QStringLiteral("N5"), QStringLiteral("N6"), QStringLiteral("N4"),
                                  QStringLiteral("N3")}));
    EXPECT_EQ(Window()->windowTitle(), QStringLiteral("Расписания и календарь"));
    // 8:00 on a store without a plan: timetable 1; 9:15 is off.
    EXPECT_EQ(Today(), ("Сегодня: Основное. Следующий звонок в 8:30:00."));
    // At 8:30:00 itself that bell no longer counts as the next one, and 9:15:00 is not flagged, so
    // nothing is left for the day.
    program->SetTime(8, 30, 0);
    Window()->ShowToday();
    EXPECT_EQ(Today(), ("Сегодня: Основное. Больше звонков сегодня нет."));
    EXPECT_EQ(Child<QSpinBox>(QStringLiteral("ManualRingSeconds"))->value(), 5);
}

TEST_F(PlanWindowTest, ARefusedSaveChangesNoByteAndTheBellRingsOn) {
    struct Case {
        const char* what;
        // Captures the fixture and not widgets, because Restart replaces the window before each
        // case runs.
        std::function<void()> spoil;
        const char* box;
    };
    const Case cases[] = {
        {"an entry that is no time", [this] { Edit(3)->setText(QStringLiteral("25")); },
         "Расписание «Сокращённый»: '25:00:00' is not a valid time."},
        {"a range that ends before it begins",
         [this] {
             Click("AddRangeButton");
             auto* grid = Child<QTableWidget>(QStringLiteral("CalendarGrid"));
             // Column 0 holds the first day, column 1 the last and column 2 the timetable; here
             // the range runs from the 9th back to the 8th.
             static_cast<QDateEdit*>(grid->cellWidget(0, 0))->setDate(QDate(2024, 3, 9));
             static_cast<QDateEdit*>(grid->cellWidget(0, 1))->setDate(QDate(2024, 3, 8));
         },
         "Календарь, 2024-03-09 – 2024-03-08: конец раньше начала."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        const QByteArray before = FileBytes();
        // Two valid changes come before the bad one. If any part of the plan were saved, the bytes
        // would differ or Tuesday would fall silent.
        Add(QStringLiteral("Сокращённый"));
        Choose(Day(kTuesday), QStringLiteral("Без звонков"));
        c.spoil();
        Click("SaveButton");
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_EQ(Boxes()[0], c.box);
        // Bad input is refused within the click itself; it is not tried again as a busy file is.
        EXPECT_FALSE(Window()->Saving());
        EXPECT_EQ(FileBytes(), before);
        EXPECT_TRUE(RingsAt(8, 30, 0));
        EXPECT_FALSE(RingsAt(8, 30, 10));
    }
    // The bad entry's timetable is the one shown, for the operator to mend.
    Restart();
    Add(QStringLiteral("Первое"));
    Add(QStringLiteral("Второе"));
    Select(QStringLiteral("Первое"));
    // The bad minute is in the first timetable while the second is on show, so the refused save
    // has to switch the selection back.
    Edit(80)->setText(QStringLiteral("x"));
    Select(QStringLiteral("Второе"));
    Click("SaveButton");
    EXPECT_EQ(Child<QListWidget>(QStringLiteral("TimetableList"))->currentItem()->text(),
              QStringLiteral("Первое"));
    EXPECT_EQ(Edit(80)->text(), QStringLiteral("x"));
}

TEST_F(PlanWindowTest, ABusyFileIsTriedAgainAndTheNextTickRingsTheSavedPlan) {
    // On the real bell timer, the clock moving on towards timetable 1's 8:30:00.
    TMovingClock clock(QTime(8, 29, 57, 900));
    Restart(&clock);
    auto* shownTime = program->Find<QLabel>(QStringLiteral("Label2"));
    Choose(Day(kTuesday), QStringLiteral("Без звонков"));
    Child<QSpinBox>(QStringLiteral("ManualRingSeconds"))->setValue(12);
    QElapsedTimer sinceClick;
    {
        SQLite::Database other("Baza.db", SQLite::OPEN_READWRITE);
        // An exclusive transaction takes its lock at once, not at the first write, so the click is
        // sure to find the file busy.
        other.exec("BEGIN EXCLUSIVE");
        sinceClick.start();
        Click("SaveButton");
        ASSERT_TRUE(Window()->Saving());
        // The window takes no input meanwhile, and the bell timer goes on.
        EXPECT_FALSE(Child<QPushButton>(QStringLiteral("SaveButton"))->isEnabled());
        EXPECT_FALSE(Day(kTuesday)->isEnabled());
        // qWaitFor runs the event loop, without which neither the bell timer nor the retries would
        // advance.
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return shownTime->text() == QStringLiteral("8:29:59"); }, 2000));
        EXPECT_TRUE(Window()->Saving());
        other.exec("ROLLBACK");
    }
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Window()->Saving(); }, TSaveRetry::kDeadlineMs));
    EXPECT_LT(sinceClick.elapsed(), TSaveRetry::kDeadlineMs);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(Day(kTuesday)->isEnabled());
    const std::optional<SchoolYear> stored = StoredPlan();
    ASSERT_TRUE(stored);
    // An empty day means no bells; otherwise the day holds a timetable's Id.
    EXPECT_FALSE(stored->Week.at(kTuesday - 1));
    // Checks the plan the running program uses, not only the one in the file.
    EXPECT_EQ(program->form->TodaysTimetable().Plan()->ManualRingSeconds, 12);
    EXPECT_EQ(Today(), "Сегодня: без звонков.");

    // 8:30:00 passes on the real timer without a ring.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return shownTime->text() == QStringLiteral("8:30:01"); }, 4000));
    EXPECT_EQ(program->platform.DataRegister(0x378) & kBellLineMask, 0);
}

TEST_F(PlanWindowTest, AFileHeldPastTheDeadlineIsRefusedWithNothingWritten) {
    Choose(Day(kTuesday), QStringLiteral("Без звонков"));
    const QByteArray before = FileBytes();
    SQLite::Database other("Baza.db", SQLite::OPEN_READWRITE);
    other.exec("BEGIN EXCLUSIVE");
    Click("SaveButton");
    // The other connection still holds its lock when this wait ends, so only the window's own
    // deadline can have ended the save. The wait is twice that long to leave room for it.
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return !Window()->Saving(); }, 2 * TSaveRetry::kDeadlineMs));
    other.exec("ROLLBACK");
    ASSERT_EQ(Boxes().size(), 1u);
    // SQLite words a busy file as "database is locked"; only the one word is checked.
    EXPECT_NE(Boxes()[0].find("locked"), std::string::npos) << Boxes()[0];
    EXPECT_EQ(FileBytes(), before);
    EXPECT_TRUE(Day(kTuesday)->isEnabled());
    EXPECT_TRUE(RingsAt(8, 30, 0));
}

TEST_F(PlanWindowTest, ATimetableStillInUseIsNotRemoved) {
    Add(QStringLiteral("Суббота"));
    Choose(Day(6), QStringLiteral("Суббота"));
    Click("RemoveButton");
    ASSERT_EQ(Boxes().size(), 1u);
    // The quoted «Суббота» is the timetable, the second one the weekday that still uses it.
    EXPECT_EQ(Boxes()[0],
              "Расписание «Суббота» ещё назначено: неделя, Суббота. Сначала выберите там "
              "другое расписание.");
    EXPECT_EQ(Child<QListWidget>(QStringLiteral("TimetableList"))->count(), 2);

    // Timetable 1 is neither removed nor renamed.
    Select(QStringLiteral("Основное"));
    Click("RemoveButton");
    Child<QLineEdit>(QStringLiteral("NameEdit"))->setText(QStringLiteral("Другое"));
    Click("RenameButton");
    // One box from before, one for the refused removal and one for the refused rename.
    EXPECT_EQ(Boxes().size(), 3u);
    EXPECT_EQ(Child<QListWidget>(QStringLiteral("TimetableList"))->count(), 2);

    // Freed, it goes, and no choice offers it any more.
    Choose(Day(6), QStringLiteral("Без звонков"));
    Select(QStringLiteral("Суббота"));
    Click("RemoveButton");
    EXPECT_EQ(Boxes().size(), 3u);
    EXPECT_EQ(Child<QListWidget>(QStringLiteral("TimetableList"))->count(), 1);
    EXPECT_EQ(Day(6)->findText(QStringLiteral("Суббота")), -1);
    EXPECT_EQ(Day(6)->currentText(), QStringLiteral("Без звонков"));
}

TEST_F(PlanWindowTest, TimetablesAreCopiedEditedAndSavedWhole) {
    Add(QStringLiteral("Понедельник"));
    Add(QStringLiteral("Сокращённый"));
    Select(QStringLiteral("Понедельник"));
    Choose(Child<QComboBox>(QStringLiteral("CopyFromBox")), QStringLiteral("Основное"));
    Click("CopyButton");
    EXPECT_EQ(Edit(1)->text(), QStringLiteral("8"));
    EXPECT_EQ(Edit(2)->text(), QStringLiteral("30"));
    EXPECT_TRUE(Child<QCheckBox>(QStringLiteral("CheckBox1"))->isChecked());
    Edit(1)->setText(QStringLiteral("9"));

    // Another timetable shown and back: the entries not yet saved are kept.
    Select(QStringLiteral("Сокращённый"));
    // An added timetable starts with zeros, not with the entries shown before it.
    EXPECT_EQ(Edit(1)->text(), QStringLiteral("0"));
    // The copy takes the source's unsaved entries too: 9:30 comes across, not the 8:30 that the
    // source was itself copied from.
    Choose(Child<QComboBox>(QStringLiteral("CopyFromBox")), QStringLiteral("Понедельник"));
    Click("CopyButton");
    // Turns the copied 9:15 into 9:05, which is stored with its zero as 9:05:00.
    Edit(4)->setText(QStringLiteral("5"));
    Select(QStringLiteral("Понедельник"));
    EXPECT_EQ(Edit(1)->text(), QStringLiteral("9"));

    Child<QLineEdit>(QStringLiteral("NameEdit"))->setText(QStringLiteral("Первый день"));
    Click("RenameButton");
    Choose(Day(1), QStringLiteral("Первый день"));
    Click("AddRangeButton");
    auto* grid = Child<QTableWidget>(QStringLiteral("CalendarGrid"));
    static_cast<QDateEdit*>(grid->cellWidget(0, 1))->setDate(QDate(2024, 3, 8));
    Choose(static_cast<QComboBox*>(grid->cellWidget(0, 2)), QStringLiteral("Сокращённый"));
    Click("SaveButton");
    ASSERT_TRUE(Boxes().empty()) << Boxes()[0];

    const std::optional<SchoolYear> stored = StoredPlan();
    ASSERT_TRUE(stored);
    // Timetable 1 is not among the stored ones, though the window's list counts it: two here,
    // three there.
    ASSERT_EQ(stored->Timetables.size(), 2u);
    EXPECT_EQ(stored->Timetables[0].Name, "Первый день");
    EXPECT_EQ(stored->Timetables[0].Slots.Times[0], "9:30:00");
    EXPECT_TRUE(stored->Timetables[0].Slots.Rings[0]);
    EXPECT_EQ(stored->Timetables[1].Slots.Times[1], "9:05:00");
    EXPECT_EQ(stored->Week[0], stored->Timetables[0].Id);
    ASSERT_EQ(stored->Calendar.size(), 1u);
    EXPECT_EQ(stored->Calendar[0].Timetable, stored->Timetables[1].Id);
    // Today lies in that range: the shortened copy, whose first bell is at 9:30, is today's.
    EXPECT_EQ(Today(), "Сегодня: Сокращённый. Следующий звонок в 9:30:00.");
    EXPECT_FALSE(RingsAt(8, 30, 0));
    EXPECT_TRUE(RingsAt(9, 30, 0));

    // Opened again, the window shows what was saved.
    Window()->hide();
    Open();
    EXPECT_EQ(Child<QListWidget>(QStringLiteral("TimetableList"))->count(), 3);
    EXPECT_EQ(Day(1)->currentText(), QStringLiteral("Первый день"));
    // Uses the grid found before hiding, so the window must survive being hidden; one row shows
    // that opening again does not add the range twice.
    EXPECT_EQ(grid->rowCount(), 1);
}

}  // namespace
