/*
 * Checks the timetable editor, first its two plain functions for splitting and converting times,
 * then the whole program driven by key presses and mouse clicks against a Baza.db made for the
 * test. Times go from the file through the open table into pairs of edits, and a save converts all
 * the entries before it writes the times and then posts the flags. A ticked flag takes a longer
 * way: the check box holds it until the focus leaves or a post comes, the open table holds it
 * next, and the save puts it in the file. The tests therefore compare three places: the controls,
 * the open tables, and the file read through a separate connection. The database has to be written
 * before the program is created, because the program loads it when it starts.
 */
#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <limits>
#include <map>

#include "ado_connection.h"
#include "ado_table.h"
#include "bell_rules.h"
#include "db_check_box.h"
#include "entry_rules.h"
#include "schedule_editor.h"
#include "ui_test_support.h"
#include "up_down.h"

namespace {

// A colon as second character means a one-character hour, anything else a two-character hour. One
// character is then passed over and up to two are taken as the minute, so "8:05:00" gives 8 and
// 05, "13:4" gives 13 and 4, and a text that ends early leaves the rest empty.
TEST(EntryRulesTest, SplitsByTheSecondCharacterAndNeverReadsPastTheEnd) {
    const std::array<std::array<const char*, 3>, 11> cases = {{
        {"8:05:00", "8", "05"},
        {"13:45:00", "13", "45"},
        {"08:05:00", "08", "05"},
        {"8:05", "8", "05"},
        {"", "", ""},
        {"8", "8", ""},
        {"8:", "8", ""},
        {"8:0", "8", "0"},
        {"13", "13", ""},
        {"13:4", "13", "4"},
        {"1345", "13", "5"},  // the third character is passed over, whatever it is
    }};
    for (const auto& [stored, hour, minute] : cases) {
        const TSlotEntry entry = SplitStoredTime(QString::fromUtf8(stored));
        EXPECT_EQ(entry.Hour, QString::fromUtf8(hour)) << stored;
        EXPECT_EQ(entry.Minute, QString::fromUtf8(minute)) << stored;
    }
}

// Entries and texts count from 0, so index 0 is slot 1 and index 39 is slot 40. Both index 2 and
// index 16 are bad below, and the error must be about index 2. Its text is hour, colon, minute and
// ":00" joined as typed, which for 8 and an empty minute makes 8::00.
TEST(EntryRulesTest, ConvertsEveryEntryOrNamesTheFirstBadOne) {
    TSlotEntries entries;
    entries.fill({QStringLiteral("7"), QStringLiteral("0")});
    entries.at(0) = {QStringLiteral("08"), QStringLiteral("5")};
    const TSlotTimeTexts texts = ConvertEntries(entries, TimeFormat::Russian());
    EXPECT_EQ(texts.at(0), "8:05:00");
    EXPECT_EQ(texts.at(39), "7:00:00");

    entries.at(2) = {QStringLiteral("8"), QString()};
    entries.at(16) = {QStringLiteral("x"), QStringLiteral("1")};
    try {
        ConvertEntries(entries, TimeFormat::Russian());
        // FAIL returns from the test instead of throwing, so the catch below does not take it for
        // the expected error.
        FAIL() << "no error";
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "'8::00' is not a valid time");
    }
}

// The stored values, read from the file by a connection of its own.
std::string StoredText(const char* table, const std::string& column) {
    SQLite::Database db("Baza.db", SQLite::OPEN_READONLY);
    // Column and table names cannot be bound as parameters in SQL, so they are joined into the
    // statement.
    SQLite::Statement query(db, "SELECT " + column + " FROM " + table);
    if (!query.executeStep()) {
        return "<no record>";
    }
    // NULL gets a text of its own, so a failed comparison tells it apart from an empty string and
    // from a table without a record.
    return query.getColumn(0).isNull() ? "<null>" : query.getColumn(0).getString();
}
std::string StoredTime(int slot) {
    return StoredText("zvon", "z" + std::to_string(slot));
}
// In the file a flag reads as 0 or 1, while the open table gives the same flag as False or True;
// see TimerFlag.
std::string StoredFlag(int slot) {
    return StoredText("vkl", "r" + std::to_string(slot));
}

// Slot k gets hour 7 + (k - 1) % 10 and minute 10 + k: slot 1 is 7:11:00, slot 6 is 12:16:00 and
// slot 40 is 16:50:00. No two slots share a minute, so a value that lands in the wrong slot shows.
// The hours have no leading zero, which is how the formatter writes them, so a save of untouched
// entries gives the same texts back.
Timetable Morning() {
    Timetable t;
    for (int k = 1; k <= 40; ++k) {
        t.times.at(static_cast<size_t>(k - 1)) =
            std::to_string(7 + (k - 1) % 10) + ":" + std::to_string(10 + k) + ":00";
    }
    return t;
}

// The helpers go through program, which is null until Start or the test itself creates it. A test
// that needs an unusual database writes it first and then creates the program on its own.
class EditorTest : public ::testing::Test {
  protected:
    // The new program is built before the assignment destroys an old one, so a test that starts
    // twice has to reset program in between.
    void Start(const Timetable& t = Morning(), bool withRecords = true) {
        WriteDatabase(t, withRecords);
        program = std::make_unique<TProgramFixture>();
    }
    TScheduleEditor& Editor() const { return program->form->Editor(); }
    QLineEdit* Edit(int n) const { return Editor().Edit(n); }
    // The edits are numbered in pairs, hour before minute: slot 1 has Edit1 and Edit2, slot 40 has
    // Edit79 and Edit80.
    QLineEdit* Hour(int slot) const { return Edit(2 * slot - 1); }
    QLineEdit* Minute(int slot) const { return Edit(2 * slot); }
    TDBCheckBox* Box(int slot) const { return Editor().DBCheckBox(slot); }

    // As the operator does it: into the edit, everything selected, the new text typed.
    static void Type(QLineEdit* edit, const QString& text) {
        // Moving the focus here also takes it from a check box, which makes that box hand its held
        // change to the table. Several tests count on this.
        edit->setFocus();
        edit->selectAll();
        // The selection is deleted by a key of its own, because typing an empty text would
        // otherwise leave the old one standing.
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }
    void Enter(int slot, const QString& hour, const QString& minute) const {
        Type(Hour(slot), hour);
        Type(Minute(slot), minute);
    }
    void Save() const { QTest::mouseClick(Editor().Button1(), Qt::LeftButton); }
    // The click also gives the box the focus, so the change stays held in the box until the focus
    // moves on or the table is posted.
    void Tick(int slot) const { QTest::mouseClick(Box(slot), Qt::LeftButton); }
    // The texts of the boxes shown, as readable failure output.
    std::vector<std::string> Boxes() const {
        std::vector<std::string> texts;
        for (const auto& box : program->dialogs.boxes) {
            texts.push_back(box.text.toStdString());
        }
        return texts;
    }
    // The enable flag as the bell timer reads it from the open table.
    std::string TimerFlag(int slot) const {
        // Fields counts from 0, so slot 1 is field 0.
        return program->form->Flags().Fields(slot - 1).AsString();
    }
    // The times are reloaded when the main window becomes active again after the about window.
    // Activation comes through the window system some time after the call, so each step waits for
    // it before the next one.
    void ReturnFromAbout() const {
        program->form->N2Click();
        EXPECT_TRUE(QTest::qWaitForWindowActive(program->about.get()));
        program->form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(program->form.get()));
    }

    // Members are destroyed in reverse order, so the program is gone before the folder it works
    // in.
    TWorkingFolder folder;
    std::unique_ptr<TProgramFixture> program;
};

TEST_F(EditorTest, ControlsStandWhereTheLayoutPutsThem) {
    WriteDatabase(Morning());
    TProgramFixture unshown(false);
    TScheduleEditor& editor = unshown.form->Editor();

    struct Place {
        int slot, hourLeft, minuteLeft, boxLeft, top;
    };
    // Rows are 24 pixels apart from 40 down, so the tenth row is at 40 + 9 * 24 = 256 and slot 35,
    // the fifth of its column, at 136. Slot numbers do not run on from left to right: 21 stands in
    // the second column and 11 in the third, which puts the end of a lesson beside its start.
    const Place places[] = {
        {1, 56, 112, 168, 40},   {10, 56, 112, 168, 256},  {21, 200, 256, 312, 40},
        {11, 376, 432, 488, 40}, {20, 376, 432, 488, 256}, {35, 520, 584, 640, 136},
    };
    for (const Place& p : places) {
        QLineEdit* hour = unshown.Find<QLineEdit>(QStringLiteral("Edit%1").arg(2 * p.slot - 1));
        QLineEdit* minute = unshown.Find<QLineEdit>(QStringLiteral("Edit%1").arg(2 * p.slot));
        auto* hourUpDown = unshown.Find<TUpDown>(QStringLiteral("UpDown%1").arg(2 * p.slot - 1));
        auto* minuteUpDown = unshown.Find<TUpDown>(QStringLiteral("UpDown%1").arg(2 * p.slot));
        auto* box = unshown.Find<TDBCheckBox>(QStringLiteral("DBCheckBox%1").arg(p.slot));
        // An assertion, not an expectation, because the lines below dereference all five pointers.
        ASSERT_TRUE(hour && minute && hourUpDown && minuteUpDown && box) << p.slot;
        EXPECT_EQ(hour->geometry(), QRect(p.hourLeft, p.top, 25, 21)) << p.slot;
        EXPECT_EQ(minute->geometry(), QRect(p.minuteLeft, p.top, 25, 21)) << p.slot;
        EXPECT_EQ(hourUpDown->geometry(), QRect(p.hourLeft + 25, p.top, 16, 21)) << p.slot;
        EXPECT_EQ(minuteUpDown->geometry(), QRect(p.minuteLeft + 25, p.top, 16, 21)) << p.slot;
        EXPECT_EQ(hourUpDown->Max(), 23);
        EXPECT_EQ(minuteUpDown->Max(), 59);
        EXPECT_EQ(hourUpDown->Associate(), hour);
        EXPECT_EQ(box->geometry(), QRect(p.boxLeft, p.top, 17, 17)) << p.slot;
        EXPECT_EQ(box->DataField(), QStringLiteral("r%1").arg(p.slot));
        EXPECT_TRUE(box->text().isEmpty());
    }
    for (int n = 1; n <= 80; ++n) {
        // Not yet activated: nothing loaded, every edit as it was made.
        EXPECT_EQ(editor.Edit(n)->text(), QStringLiteral("0")) << n;
        // With no length limit and no validator the edits take whatever is typed. Checking is left
        // to the save.
        EXPECT_EQ(editor.Edit(n)->maxLength(), std::numeric_limits<int>::max());
        EXPECT_EQ(editor.Edit(n)->validator(), nullptr);
        EXPECT_EQ(editor.UpDown(n)->focusPolicy(), Qt::NoFocus);
        EXPECT_EQ(editor.UpDown(n)->UpButton()->focusPolicy(), Qt::NoFocus);
    }

    QPushButton* button = unshown.Find<QPushButton>(QStringLiteral("Button1"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("Записать"));
    EXPECT_EQ(button->geometry(), QRect(264, 384, 153, 25));

    // Grouped by text because headings repeat. The positions stand in the order findChildren gives
    // the labels, so the lists expected below depend on that order too. A text that no label has
    // gives an empty list and a failed comparison, not a crash.
    std::map<QString, std::vector<QPoint>> labels;
    for (QLabel* label : editor.Button1()->parentWidget()->findChildren<QLabel*>()) {
        labels[label->text()].push_back(label->pos());
    }
    EXPECT_EQ(labels[QStringLiteral("Начало занятия")], (std::vector<QPoint>{{56, 8}, {376, 8}}));
    EXPECT_EQ(labels[QStringLiteral("Конец занятия")], (std::vector<QPoint>{{200, 8}, {528, 8}}));
    EXPECT_EQ(labels[QStringLiteral("Час")], (std::vector<QPoint>{{64, 24}}));
    EXPECT_EQ(labels[QStringLiteral("Мин")], (std::vector<QPoint>{{120, 24}}));
    EXPECT_EQ(labels[QStringLiteral("Вкл.")],
              (std::vector<QPoint>{{160, 24}, {304, 24}, {480, 24}, {632, 24}}));
    EXPECT_EQ(labels[QStringLiteral("1.")], (std::vector<QPoint>{{32, 40}}));
    EXPECT_EQ(labels[QStringLiteral("10.")], (std::vector<QPoint>{{24, 256}}));
    EXPECT_EQ(labels[QStringLiteral("11.")], (std::vector<QPoint>{{344, 40}}));
    EXPECT_EQ(labels[QStringLiteral("20.")], (std::vector<QPoint>{{344, 256}}));
    for (QLabel* label : editor.Button1()->parentWidget()->findChildren<QLabel*>()) {
        if (label->text() == QStringLiteral("7.")) {
            EXPECT_TRUE(label->font().bold());
            EXPECT_EQ(label->font().pixelSize(), 16);
            EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::red));
        }
    }
}

TEST_F(EditorTest, TabWalksTheButtonTheEditsInNumberOrderThenTheCheckBoxes) {
    Start();
    QWidget* focus = Editor().Button1();
    focus->setFocus();
    ASSERT_TRUE(focus->hasFocus());
    QStringList walked;
    // 80 edits and 40 check boxes make 120 steps, so the last Tab lands on DBCheckBox40. Each key
    // goes to the widget that has the focus at that moment, since keyClick sends it to the widget
    // it is given.
    for (int i = 0; i < 120; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        walked << QApplication::focusWidget()->objectName();
    }
    QStringList expected;
    for (int n = 1; n <= 80; ++n) {
        expected << QStringLiteral("Edit%1").arg(n);
    }
    for (int k = 1; k <= 40; ++k) {
        expected << QStringLiteral("DBCheckBox%1").arg(k);
    }
    EXPECT_EQ(walked, expected);
}

TEST_F(EditorTest, LoadSplitsEachStoredText) {
    Timetable t = Morning();
    t.times.at(0) = "8:05:00";
    t.times.at(1) = "13:45:00";
    t.times.at(2) = "08:05:00";
    t.times.at(3) = "";  // NULL
    t.times.at(4) = "9";
    Start(t);
    const std::pair<const char*, const char*> shown[] = {
        {"8", "05"}, {"13", "45"}, {"08", "05"}, {"", ""}, {"9", ""}, {"12", "16"},
    };
    for (int slot = 1; slot <= 6; ++slot) {
        // Slot 5 has an hour without a minute. Slot 6 keeps its text from Morning and shows that
        // the short ones before it shift nothing.
        const auto& [hour, minute] = shown[slot - 1];
        EXPECT_EQ(Hour(slot)->text(), QString::fromUtf8(hour)) << slot;
        EXPECT_EQ(Minute(slot)->text(), QString::fromUtf8(minute)) << slot;
    }
    // Short texts do not end the load.
    EXPECT_EQ(Hour(40)->text(), QStringLiteral("16"));
    EXPECT_EQ(Minute(40)->text(), QStringLiteral("50"));
    EXPECT_TRUE(Boxes().empty());
}

// The load fills the edits slot by slot, so slots 1 to 4 are already shown when z5 fails, and the
// later ones keep the 0 they were made with. The inner block closes its connection before the
// program opens the file.
TEST_F(EditorTest, AFailingReadEndsTheLoadAtThatSlot) {
    {
        // A zvon that lacks z5 onwards.
        SQLite::Database db("Baza.db", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec("CREATE TABLE zvon (z1 TEXT, z2 TEXT, z3 TEXT, z4 TEXT)");
        db.exec("INSERT INTO zvon VALUES ('8:00:00', '9:05:00', '10:10:00', '11:15:00')");
        std::string vkl = "CREATE TABLE vkl (r1 BOOLEAN";
        for (int k = 2; k <= 40; ++k) {
            vkl += ", r" + std::to_string(k) + " BOOLEAN";
        }
        db.exec(vkl + ")");
    }
    program = std::make_unique<TProgramFixture>();
    // After the box at open about the unusual layout.
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[1], "ADOTable1: Field 'z5' not found.");
    EXPECT_EQ(Hour(4)->text(), QStringLiteral("11"));
    EXPECT_EQ(Minute(4)->text(), QStringLiteral("15"));
    // Edit9 is the hour of slot 5, the first slot that could not be read.
    for (int n = 9; n <= 80; ++n) {
        EXPECT_EQ(Edit(n)->text(), QStringLiteral("0")) << n;
    }
}

TEST_F(EditorTest, SaveStoresTheFormattedTimeOrRefusesTheWholeSave) {
    struct Case {
        const char* hour;
        const char* minute;
        const char* stored;  // nullptr: refused
        const char* box;
    };
    // Blanks around an entry are dropped for the conversion, so " 9" and "5 " give 9:05:00, but
    // the error shows the entries as typed. The full stop at the end is added for the box; the
    // conversion error itself has none.
    const Case cases[] = {
        {"8", "5", "8:05:00", nullptr},
        {"08", "0", "8:00:00", nullptr},
        {" 9", "5 ", "9:05:00", nullptr},
        {"24", "00", nullptr, "'24:00:00' is not a valid time."},
        {"8", "60", nullptr, "'8:60:00' is not a valid time."},
        {"", "30", nullptr, "':30:00' is not a valid time."},
        {"8", "", nullptr, "'8::00' is not a valid time."},
        {"8 ", " x", nullptr, "'8 : x:00' is not a valid time."},  // shown untrimmed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.hour) + "|" + c.minute);
        // Each case gets a folder and a database of its own, so that nothing stored by one case
        // can satisfy the next.
        TWorkingFolder own;
        Start();
        // Slot 1 is changed to a valid time that a refusal must keep out of the file too.
        Enter(1, QStringLiteral("21"), QStringLiteral("7"));
        Enter(2, QString::fromUtf8(c.hour), QString::fromUtf8(c.minute));
        Save();
        if (c.stored != nullptr) {
            EXPECT_TRUE(Boxes().empty());
            EXPECT_EQ(StoredTime(2), c.stored);
            EXPECT_EQ(StoredTime(1), "21:07:00");
            EXPECT_EQ(program->form->Times().FieldByName("z2").AsString(), c.stored);
        } else {
            EXPECT_EQ(Boxes(), std::vector<std::string>{c.box});
            EXPECT_EQ(StoredTime(1), "7:11:00");
            EXPECT_EQ(StoredTime(2), "8:12:00");
            // The open table must be untouched as well, and not left in Edit. That holds because
            // all entries are converted before the first one is put into the table.
            EXPECT_EQ(program->form->Times().FieldByName("z1").AsString(), "7:11:00");
            EXPECT_EQ(program->form->Times().State(), TDataSetState::Browse);
        }
        // The edits keep what was typed, saved or not.
        EXPECT_EQ(Hour(2)->text(), QString::fromUtf8(c.hour));
        EXPECT_EQ(Minute(2)->text(), QString::fromUtf8(c.minute));
        // A single digit stays as typed even when the file now has 21:07:00, because a save does
        // not write the formatted time back into the edits.
        EXPECT_EQ(Minute(1)->text(), QStringLiteral("7"));
        // The program is a member and would outlive the folder declared in this loop, so it is
        // ended here, before that folder goes and before the next Start.
        program.reset();
    }
}

TEST_F(EditorTest, OnlyTheFirstBadSlotIsReported) {
    Start();
    Enter(3, QStringLiteral("25"), QStringLiteral("0"));
    Enter(17, QStringLiteral("ab"), QStringLiteral("0"));
    Save();
    // Slot 17 is bad too, but conversion stops at slot 3. The minute stands as typed, so the text
    // is 25:0:00 and not 25:00:00.
    EXPECT_EQ(Boxes(), std::vector<std::string>{"'25:0:00' is not a valid time."});
}

TEST_F(EditorTest, RefusedSaveKeepsAFlagChangeHeldUntilAGoodSave) {
    Start();
    Tick(1);
    Enter(2, QStringLiteral("24"), QStringLiteral("0"));
    Save();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(StoredFlag(1), "0");
    // Entering slot 2 took the focus from box 1, so its change is already in the open table. The
    // refused save leaves it there, unposted, which is why the state below is Edit.
    EXPECT_EQ(TimerFlag(1), "True");
    EXPECT_TRUE(Box(1)->isChecked());
    EXPECT_EQ(program->form->Flags().State(), TDataSetState::Edit);

    Type(Hour(2), QStringLiteral("9"));
    Save();
    EXPECT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(StoredFlag(1), "1");
    EXPECT_EQ(StoredTime(2), "9:00:00");
    EXPECT_EQ(program->form->Flags().State(), TDataSetState::Browse);
    EXPECT_EQ(program->form->Times().State(), TDataSetState::Browse);
}

TEST_F(EditorTest, SaveWithNothingChangedRewritesEveryTimeAndPostsTheFlags) {
    Timetable t = Morning();
    t.times.at(0) = "08:05:00";  // not as the formatter writes it
    t.flags.at(5) = true;
    Start(t);
    // Another program changes the file after the tables were read.
    {
        SQLite::Database other("Baza.db", SQLite::OPEN_READWRITE);
        other.exec("UPDATE zvon SET z7 = '11:11:00'");
    }
    Save();
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(StoredTime(1), "8:05:00");
    // The save writes the times in the edits, not just changed ones. Slot 7 still shows 13 and 17
    // from the load, and these replace the 11:11:00 that the other program stored.
    EXPECT_EQ(StoredTime(7), "13:17:00");
    for (int k = 2; k <= 40; ++k) {
        EXPECT_EQ(StoredTime(k), Morning().times.at(static_cast<size_t>(k - 1))) << k;
    }
    EXPECT_EQ(program->form->Flags().State(), TDataSetState::Browse);
    EXPECT_EQ(Hour(1)->text(), QStringLiteral("08"));
}

TEST_F(EditorTest, UpDownsStepWithinTheirRangeAndNeverWrap) {
    Start();
    TUpDown* hour = Editor().UpDown(1);
    TUpDown* minute = Editor().UpDown(2);

    Type(Hour(1), QStringLiteral("22"));
    QTest::mouseClick(hour->UpButton(), Qt::LeftButton);
    EXPECT_EQ(Hour(1)->text(), QStringLiteral("23"));
    // The arrows take no focus from the edit being typed in.
    EXPECT_TRUE(Hour(1)->hasFocus());
    QTest::mouseClick(hour->UpButton(), Qt::LeftButton);
    EXPECT_EQ(Hour(1)->text(), QStringLiteral("23"));
    Type(Hour(1), QStringLiteral("1"));
    // The first key takes 1 to 0, the second finds the lower bound and stays there instead of
    // going round to 23.
    QTest::keyClick(Hour(1), Qt::Key_Down);
    QTest::keyClick(Hour(1), Qt::Key_Down);
    EXPECT_EQ(Hour(1)->text(), QStringLiteral("0"));

    Type(Minute(1), QStringLiteral("58"));
    QTest::keyClick(Minute(1), Qt::Key_Up);
    QTest::keyClick(Minute(1), Qt::Key_Up);
    EXPECT_EQ(Minute(1)->text(), QStringLiteral("59"));
    Type(Minute(1), QStringLiteral("0"));
    QTest::mouseClick(minute->DownButton(), Qt::LeftButton);
    EXPECT_EQ(Minute(1)->text(), QStringLiteral("0"));

    // Text that is no number in range: a number is taken at the nearest bound, anything
    // else as 0; the result is always plain digits.
    const std::array<std::array<const char*, 3>, 6> steps = {{
        {"99", "23", "22"},
        {"007", "8", "6"},
        {" 5 ", "6", "4"},
        {"-4", "1", "0"},
        {"ab", "1", "0"},
        {"", "1", "0"},
    }};
    // 99 counts as 23, so up stays at 23 and down gives 22. -4 counts as 0, so up gives 1 and down
    // stays at 0.
    for (const auto& [text, up, down] : steps) {
        Type(Hour(1), QString::fromUtf8(text));
        QTest::keyClick(Hour(1), Qt::Key_Up);
        EXPECT_EQ(Hour(1)->text(), QString::fromUtf8(up)) << text;
        // Typed anew because the step up has already replaced the text with its result.
        Type(Hour(1), QString::fromUtf8(text));
        QTest::keyClick(Hour(1), Qt::Key_Down);
        EXPECT_EQ(Hour(1)->text(), QString::fromUtf8(down)) << text;
    }
}

TEST_F(EditorTest, TickedFlagReachesTheBellTimerWhenTheBoxLosesTheFocus) {
    Timetable t = Morning();
    // No other slot stands at 8:30, since Morning gives minute 30 to slot 20 alone, at 16:30.
    // Whether the bell line is set at 8:30 therefore depends on the flag of slot 5.
    t.times.at(4) = "8:30:00";
    Start(t);
    Tick(5);
    EXPECT_TRUE(Box(5)->isChecked());
    EXPECT_TRUE(Box(5)->hasFocus());
    EXPECT_EQ(program->form->Flags().State(), TDataSetState::Edit);
    // The table is already in Edit, but the new value is still held in the box, so the timer reads
    // the old one and must not ring.
    EXPECT_EQ(TimerFlag(5), "False");
    program->SetTime(8, 30, 0);
    program->form->Timer1Timer();
    EXPECT_EQ(program->platform.DataRegister(0x378) & kBellLineMask, 0);

    QTest::keyClick(Box(5), Qt::Key_Tab);
    EXPECT_FALSE(Box(5)->hasFocus());
    EXPECT_EQ(TimerFlag(5), "True");
    program->SetTime(8, 30, 0);
    program->form->Timer1Timer();
    EXPECT_EQ(program->platform.DataRegister(0x378) & kBellLineMask, kBellLineMask);
    // Held in the open table only, until a save.
    EXPECT_EQ(StoredFlag(5), "0");

    // The space bar ticks too, and a post takes the held value without a focus change.
    Box(6)->setFocus();
    QTest::keyClick(Box(6), Qt::Key_Space);
    EXPECT_TRUE(Box(6)->isChecked());
    // Posting makes the focused box hand over its value first. All flags are in one record, so the
    // same post also stores slot 5, which was waiting in the open table.
    program->form->Flags().Post();
    EXPECT_EQ(StoredFlag(6), "1");
    EXPECT_EQ(StoredFlag(5), "1");
    EXPECT_TRUE(Box(6)->hasFocus());
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(EditorTest, ReturnFromAboutReloadsTheTimesAndKeepsTheCheckBoxes) {
    Start();
    Enter(1, QStringLiteral("17"), QStringLiteral("45"));
    Tick(2);
    Tick(3);
    Type(Hour(3), QStringLiteral("9"));  // box 3's change reaches the table
    Tick(2);
    Tick(2);  // box 2 keeps the focus with its change held

    // On the return the edits are filled again from the open table, so the 17:45 typed for slot 1
    // and the 9 typed for slot 3 are lost. The flags must survive in both places, box 2 in the
    // control and box 3 in the table.
    ReturnFromAbout();
    EXPECT_EQ(Hour(1)->text(), QStringLiteral("7"));
    EXPECT_EQ(Minute(1)->text(), QStringLiteral("11"));
    EXPECT_TRUE(Box(2)->isChecked());
    EXPECT_TRUE(Box(3)->isChecked());
    EXPECT_EQ(TimerFlag(3), "True");

    // This save stores the reloaded times and also collects the flag that box 2 was still holding.
    Save();
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(StoredFlag(2), "1");
    EXPECT_EQ(StoredFlag(3), "1");
    EXPECT_EQ(StoredTime(1), "7:11:00");
}

TEST_F(EditorTest, FirstSaveGivesATableWithoutARecordItsRecord) {
    Start(Morning(), false);
    program->dialogs.boxes.clear();  // what the load makes of a table without a record
    for (int slot = 1; slot <= 40; ++slot) {
        // Every slot needs a valid time, because one bad entry refuses the whole save. Slot 1 gets
        // 0 and 1, stored as 0:01:00, and slot 40 gets 39 % 24 = 15 and 40, stored as 15:40:00.
        Enter(slot, QString::number((slot - 1) % 24), QString::number(slot));
    }
    Tick(4);
    Save();
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(StoredTime(1), "0:01:00");
    EXPECT_EQ(StoredTime(40), "15:40:00");
    EXPECT_EQ(StoredFlag(4), "1");
    SQLite::Database db("Baza.db", SQLite::OPEN_READONLY);
    // Exactly one record in each table: the save must neither leave a table empty nor insert a
    // record for every slot.
    EXPECT_EQ(db.execAndGet("SELECT count(*) FROM zvon").getInt(), 1);
    EXPECT_EQ(db.execAndGet("SELECT count(*) FROM vkl").getInt(), 1);
}

TEST_F(EditorTest, RefusedTimesCommitNoFlag) {
    // The times' write fails while the flags' would succeed: the flags are posted only after.
    Start();
    Tick(1);
    {
        SQLite::Database other("Baza.db", SQLite::OPEN_READWRITE);
        // The trigger makes each update of zvon fail inside SQLite with the message given here.
        // The times convert well, so the error comes from the write itself.
        other.exec(
            "CREATE TRIGGER refuse BEFORE UPDATE ON zvon BEGIN SELECT RAISE(ABORT, "
            "'refused'); END");
    }
    Save();
    ASSERT_EQ(Boxes(), std::vector<std::string>{"refused."});
    EXPECT_EQ(StoredFlag(1), "0");
    EXPECT_EQ(TimerFlag(1), "True");
}

TEST_F(EditorTest, FlagTickedInATableWithoutARecordRingsBeforeTheFirstSave) {
    Timetable t = Morning();
    t.times.at(0) = "8:30:00";
    Start(t);
    // The program is ended so that the file can be changed between two runs. Only vkl loses its
    // record; the times still have theirs, so slot 1 can ring.
    program.reset();
    {
        SQLite::Database db("Baza.db", SQLite::OPEN_READWRITE);
        db.exec("DELETE FROM vkl");
    }
    program = std::make_unique<TProgramFixture>();
    Tick(1);
    QTest::keyClick(Box(1), Qt::Key_Tab);
    // With no record to edit, the ticked box has started a new one. It exists in the open table
    // alone, and the timer must read the flag from there.
    ASSERT_EQ(program->form->Flags().State(), TDataSetState::Insert);
    program->SetTime(8, 30, 0);
    program->form->Timer1Timer();
    EXPECT_EQ(program->platform.DataRegister(0x378) & kBellLineMask, kBellLineMask);
    EXPECT_EQ(StoredFlag(1), "<no record>");
}

TEST_F(EditorTest, LockedFileGivesTheStoresErrorAndKeepsTheEntries) {
    Start();
    Enter(1, QStringLiteral("9"), QStringLiteral("30"));
    Tick(1);
    {
        SQLite::Database other("Baza.db", SQLite::OPEN_READWRITE);
        // An exclusive transaction keeps the program's connection from writing until the rollback
        // below.
        other.exec("BEGIN EXCLUSIVE");
        Save();
        // A save that meets a lock is still going on when the click returns. The lock has to be
        // held until the save has given up, or a later try could succeed. The rollback then comes
        // before the file is read for the checks.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !Editor().Saving(); }, 10'000));
        other.exec("ROLLBACK");
    }
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].find("locked"), std::string::npos) << Boxes()[0];
    EXPECT_EQ(StoredTime(1), "7:11:00");
    EXPECT_EQ(StoredFlag(1), "0");
    EXPECT_EQ(Hour(1)->text(), QStringLiteral("9"));
    EXPECT_EQ(Minute(1)->text(), QStringLiteral("30"));
    EXPECT_TRUE(Box(1)->isChecked());

    // Nothing is typed again: the entries and the tick kept from the failed save are enough. The
    // box count stays at 1, so this save reports no error.
    Save();
    EXPECT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(StoredTime(1), "9:30:00");
    EXPECT_EQ(StoredFlag(1), "1");
}

}  // namespace
