// The file shared with another program, through the windows: "Записать" while the sqlite3
// client holds a write lock, and a change the client makes while the program runs.
#include <gtest/gtest.h>

#include <chrono>

#include <SQLiteCpp/SQLiteCpp.h>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "ado_connection.h"
#include "ado_table.h"
#include "db_check_box.h"
#include "lock_holder.h"
#include "schedule_editor.h"
#include "ui_test_support.h"

namespace {

std::string Stored(const char* table, const std::string& column) {
    SQLite::Database db("Baza.db", SQLite::OPEN_READONLY);
    SQLite::Statement query(db, "SELECT " + column + " FROM " + table);
    return query.executeStep() ? query.getColumn(0).getString() : "<no record>";
}

class SharingWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Timetable t;
        for (size_t i = 0; i < 40; ++i) {
            t.times.at(i) = std::to_string(7 + i % 10) + ":" + std::to_string(10 + i) + ":00";
        }
        WriteDatabase(t);
        program = std::make_unique<TProgramFixture>();
    }
    TScheduleEditor& Editor() const { return program->form->Editor(); }
    static void Type(QLineEdit* edit, const QString& text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }
    void Save() const { QTest::mouseClick(Editor().Button1(), Qt::LeftButton); }
    void Tick(int slot) const { QTest::mouseClick(Editor().DBCheckBox(slot), Qt::LeftButton); }

    TWorkingFolder folder;
    std::unique_ptr<TProgramFixture> program;
};

TEST_F(SharingWindowTest, SaveUnderTheClientsLockFailsKeepsTheEntriesAndSucceedsLater) {
    Type(Editor().Edit(1), QStringLiteral("9"));
    Type(Editor().Edit(2), QStringLiteral("30"));
    Tick(1);
    {
        TLockHolder holder("Baza.db");
        Save();
        ASSERT_TRUE(QTest::qWaitFor([this] { return !Editor().Saving(); }, 10'000));
        holder.Release();
    }
    ASSERT_EQ(program->dialogs.boxes.size(), 1u);
    EXPECT_EQ(program->dialogs.boxes[0].text, QStringLiteral("database is locked."));
    EXPECT_EQ(Stored("zvon", "z1"), "7:10:00");
    EXPECT_EQ(Stored("zvon", "z2"), "8:11:00");
    EXPECT_EQ(Stored("vkl", "r1"), "0");
    EXPECT_EQ(Editor().Edit(1)->text(), QStringLiteral("9"));
    EXPECT_EQ(Editor().Edit(2)->text(), QStringLiteral("30"));
    EXPECT_TRUE(Editor().DBCheckBox(1)->isChecked());

    Save();
    EXPECT_EQ(program->dialogs.boxes.size(), 1u);
    EXPECT_EQ(Stored("zvon", "z1"), "9:30:00");
    EXPECT_EQ(Stored("vkl", "r1"), "1");
}

// Another program's commit at the moment of start-up costs nothing: the start-up reads wait
// it out, and afterwards the window's thread is back to never waiting on the file.
TEST(SharingStartUpTest, StartUpDuringAnotherProgramsCommitOpensTheTimetableThenNeverWaits) {
    TWorkingFolder folder;
    Timetable t;
    t.times.at(0) = "7:10:00";
    WriteDatabase(t);
    std::unique_ptr<TProgramFixture> program;
    {
        TLockHolder holder("Baza.db", "", TLockHolder::Kind::Exclusive);
        holder.ReleaseAfter(1000);
        program = std::make_unique<TProgramFixture>();
    }
    EXPECT_TRUE(program->dialogs.boxes.empty());
    EXPECT_EQ(program->form->Times().Fields(0).AsString(), "7:10:00");

    TLockHolder holder("Baza.db", "", TLockHolder::Kind::Exclusive);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(program->form->Connection().Database().exec("SELECT count(*) FROM zvon"),
                 SQLite::Exception);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
}

TEST_F(SharingWindowTest, ClientsChangeIsNotSeenAndTheNextSaveWritesAllTimesButOnlyChangedFlags) {
    ASSERT_EQ(RunSqliteClient("Baza.db",
                              "UPDATE zvon SET z2 = '23:59:00'; UPDATE vkl SET r2 = 1, r3 = 1;"),
              0);
    EXPECT_EQ(program->form->Times().Fields(1).AsString(), "8:11:00");
    EXPECT_EQ(program->form->Flags().Fields(1).AsString(), "False");
    EXPECT_FALSE(Editor().DBCheckBox(2)->isChecked());

    Tick(3);  // cleared here, though the client set it: this program's value wins
    Tick(3);
    Tick(5);
    Save();
    EXPECT_TRUE(program->dialogs.boxes.empty());
    EXPECT_EQ(Stored("zvon", "z2"), "8:11:00");  // every time is written back
    EXPECT_EQ(Stored("vkl", "r2"), "1");         // a flag not touched here keeps the client's
    EXPECT_EQ(Stored("vkl", "r3"), "0");
    EXPECT_EQ(Stored("vkl", "r5"), "1");
}

}  // namespace
