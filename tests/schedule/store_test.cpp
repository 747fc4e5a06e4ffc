/*
 * Tests the connection, table and write-transaction classes against real SQLite files. A table
 * reads its records into memory on Open and serves its fields from there, so the tests check
 * memory through the fields and the file through Stored, which opens a connection of its own.
 * MakeFile likewise plays another program that makes or changes the file. An edit runs from Edit
 * through SetAsString to Post; PendingPost instead hands the changes to a TWriteTransaction, which
 * writes several tables as one.
 */
#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "ado_connection.h"
#include "ado_table.h"
#include "database_error.h"
#include "scratch_folder.h"
#include "write_transaction.h"

namespace fs = std::filesystem;

namespace {

// A fresh folder per test; the store under test opens <folder>/Baza.db.
class StoreTest : public ::testing::Test {
  protected:
    // Writes the file through a connection of its own, as another program would.
    void MakeFile(const std::string& sql) {
        // The connection closes when the function returns, so it leaves no lock in the way of the
        // store under test.
        SQLite::Database db(file_, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec(sql);
    }
    // The flags are mixed on purpose: the type BOOLEAN is spelled in different ways, and the
    // values are numbers, words and a NULL.
    void MakeTimetable() {
        MakeFile(
            "CREATE TABLE zvon (z1 TEXT, z2 TEXT, z3 TEXT);"
            "INSERT INTO zvon VALUES ('8:00:00', '8:45:00', NULL);"
            "CREATE TABLE vkl (r1 BOOLEAN, r2 boolean, r3 Bool, r4 BOOLEAN, r5 BOOLEAN);"
            "INSERT INTO vkl VALUES (1, 0, 'TRUE', 'false', NULL);");
    }
    // A fresh connection each time, so the answer is what the file holds and not what a table
    // remembers.
    std::string Stored(const std::string& query) {
        SQLite::Database db(file_, SQLite::OPEN_READONLY);
        return db.execAndGet(query).getString();
    }

    TScratchFolder folder_;
    std::string file_ = folder_.Path("Baza.db");
};

// Only EDatabaseError is turned into text; another exception escapes and fails the test. An action
// that succeeds gives "(no error)", so a comparison with an expected message still fails readably.
std::string MessageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const EDatabaseError& e) {
        return e.what();
    }
    return "(no error)";
}

// How a file can fail to open; each leaves an open connection to the file or nothing.
struct OpenFailure {
    const char* name;
    // The caller must keep the returned connection alive: closing it would release the lock that
    // makes the open fail.
    std::function<std::unique_ptr<SQLite::Database>(const std::string& file)> prepare;
    const char* message;
};

// googletest finds this by its name and the argument's type, and prints the case's name instead of
// the bytes of the struct.
void PrintTo(const OpenFailure& c, std::ostream* out) {
    *out << c.name;
}

class OpenFailureTest : public StoreTest, public ::testing::WithParamInterface<OpenFailure> {};

TEST_P(OpenFailureTest, ConnectionThenEachTableReportSQLitesMessage) {
    // Holds the lock until the end of the test; it is null for the cases that need none.
    const auto holder = GetParam().prepare(file_);
    TADOConnection connection(file_);
    TADOTable zvon("ADOTable1", connection, "zvon");
    TADOTable vkl("ADOTable2", connection, "vkl");

    EXPECT_EQ(MessageOf([&] { connection.Open(); }), GetParam().message);
    // A table opens its connection when that is still closed, so each table meets the same failure
    // again and passes on the same text.
    EXPECT_EQ(MessageOf([&] { zvon.Open(); }), GetParam().message);
    EXPECT_EQ(MessageOf([&] { vkl.Open(); }), GetParam().message);
    EXPECT_FALSE(connection.Connected());
    EXPECT_FALSE(zvon.Active());
    EXPECT_EQ(zvon.FieldCount(), 0);
    // A table that never opened has no fields, so the lookup fails with the component's own
    // message instead of SQLite's.
    EXPECT_EQ(MessageOf([&] { zvon.FieldByName("z1"); }), "ADOTable1: Field 'z1' not found");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OpenFailureTest,
    ::testing::Values(OpenFailure{"Missing", [](const std::string&) { return nullptr; },
                                  "unable to open database file"},
                      OpenFailure{"NotADatabase",
                                  [](const std::string& file) {
                                      // Enough bytes to be read as a database, but without
                                      // SQLite's header.
                                      std::ofstream(file) << std::string(4096, 'x');
                                      return nullptr;
                                  },
                                  "file is not a database"},
                      OpenFailure{
                          "LockedExclusively",
                          [](const std::string& file) {
                              {
                                  // The inner block closes this connection before the next one
                                  // asks for the exclusive lock.
                                  SQLite::Database make(
                                      file, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
                                  make.exec(
                                      "CREATE TABLE zvon (z1 TEXT); CREATE TABLE vkl (r1 BOOLEAN)");
                              }
                              auto other =
                                  std::make_unique<SQLite::Database>(file, SQLite::OPEN_READWRITE);
                              // An exclusive lock shuts out readers as well, so even opening
                              // fails; BEGIN IMMEDIATE would block only writers.
                              other->exec("BEGIN EXCLUSIVE");
                              return other;
                          },
                          "database is locked"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreTest, MissingFileIsNotCreated) {
    TADOConnection connection(file_);
    EXPECT_THROW(connection.Open(), EDatabaseError);
    EXPECT_FALSE(fs::exists(file_));
}

TEST_F(StoreTest, ReadsByNameAndPosition) {
    MakeTimetable();
    TADOConnection connection(file_);
    TADOTable zvon("ADOTable1", connection, "zvon");
    TADOTable vkl("ADOTable2", connection, "vkl");
    zvon.Open();
    vkl.Open();

    EXPECT_TRUE(connection.Connected());
    ASSERT_EQ(zvon.FieldCount(), 3);
    EXPECT_EQ(zvon.RecordCount(), 1);
    // Comparing addresses shows that both spellings lead to one field object, so lookup ignores
    // case and hands out no copies.
    EXPECT_EQ(&zvon.FieldByName("z2"), &zvon.FieldByName("Z2"));
    EXPECT_EQ(&zvon.Fields(1), &zvon.FieldByName("z2"));
    EXPECT_EQ(zvon.Fields(0).AsString(), "8:00:00");
    EXPECT_EQ(zvon.FieldByName("Z2").AsString(), "8:45:00");
    EXPECT_TRUE(zvon.Fields(2).IsNull());
    EXPECT_EQ(zvon.Fields(2).AsString(), "");
    EXPECT_FALSE(zvon.Fields(0).IsBoolean());

    // From 1, 0, 'TRUE', 'false' and NULL: numbers and words of either case come out in one
    // spelling, and NULL as an empty text.
    const std::vector<std::string> flags = {"True", "False", "True", "False", ""};
    ASSERT_EQ(vkl.FieldCount(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(vkl.Fields(i).IsBoolean()) << i;
        EXPECT_EQ(vkl.Fields(i).AsString(), flags[static_cast<std::size_t>(i)]) << i;
    }
}

TEST_F(StoreTest, ErrorsNameTheComponent) {
    MakeTimetable();
    TADOConnection connection(file_);
    TADOTable zvon("ADOTable1", connection, "zvon");
    TADOTable vkl("ADOTable2", connection, "vkl");
    zvon.Open();
    vkl.Open();

    EXPECT_EQ(MessageOf([&] { zvon.FieldByName("z5"); }), "ADOTable1: Field 'z5' not found");
    EXPECT_EQ(MessageOf([&] { vkl.FieldByName("z1"); }), "ADOTable2: Field 'z1' not found");
    // FindField answers a missing name with null, where FieldByName throws.
    EXPECT_EQ(zvon.FindField("z5"), nullptr);
    // The three fields have positions 0 to 2, so 3 and -1 are the nearest values outside on either
    // side.
    EXPECT_NE(MessageOf([&] { zvon.Fields(3); }).find("ADOTable1: "), std::string::npos);
    EXPECT_NE(MessageOf([&] { zvon.Fields(-1); }).find("ADOTable1: "), std::string::npos);
    EXPECT_EQ(MessageOf([&] { zvon.Fields(0).SetAsString("9:00:00"); }),
              "ADOTable1: Dataset not in edit or insert mode");

    // A reference taken while the table is open stays usable after Close: it reads as empty and
    // refuses writing, though the table now counts no fields.
    TField& kept = zvon.Fields(0);
    zvon.Close();
    const std::string closed = "ADOTable1: Cannot perform this operation on a closed dataset";
    EXPECT_EQ(MessageOf([&] { zvon.Edit(); }), closed);
    EXPECT_EQ(MessageOf([&] { zvon.Post(); }), closed);
    EXPECT_EQ(MessageOf([&] { kept.SetAsString("9:00:00"); }), closed);
    EXPECT_EQ(kept.AsString(), "");
    EXPECT_EQ(zvon.FieldCount(), 0);
    EXPECT_EQ(MessageOf([&] { zvon.FieldByName("z1"); }), "ADOTable1: Field 'z1' not found");
}

TEST_F(StoreTest, MissingTableReportsSQLitesMessage) {
    MakeFile("CREATE TABLE zvon (z1 TEXT)");
    TADOConnection connection(file_);
    TADOTable vkl("ADOTable2", connection, "vkl");
    EXPECT_EQ(MessageOf([&] { vkl.Open(); }), "no such table: vkl");
    EXPECT_FALSE(vkl.Active());
}

TEST_F(StoreTest, PostWritesOnlyChangedFieldsFileFirst) {
    MakeTimetable();
    TADOConnection connection(file_);
    TADOTable zvon("ADOTable1", connection, "zvon");
    TADOTable vkl("ADOTable2", connection, "vkl");
    zvon.Open();
    vkl.Open();
    std::vector<TDataEvent> events;
    zvon.Subscribe([&](TDataEvent e) {
        events.push_back(e);
        // UpdateRecord comes during Post, before the changes are gathered, so a value set in the
        // handler still reaches the file.
        if (e == TDataEvent::UpdateRecord) {
            // a bound control flushing what it holds: the file must get it
            zvon.FieldByName("z3").SetAsString("9:40:00");
        }
    });
    // Another program changes z2 after the open; only changed fields are written back.
    SQLite::Database(file_, SQLite::OPEN_READWRITE).exec("UPDATE zvon SET z2 = '7:00:00'");

    zvon.Edit();
    EXPECT_EQ(zvon.State(), TDataSetState::Edit);
    zvon.Edit();  // already editing: nothing happens
    zvon.FieldByName("Z1").SetAsString("8:05:00");
    EXPECT_EQ(zvon.FieldByName("z1").AsString(), "8:05:00");
    zvon.Post();

    EXPECT_EQ(zvon.State(), TDataSetState::Browse);
    // z1 comes from the edit, z2 from the other program and z3 from the handler. Writing the whole
    // record would have put the old 8:45:00 back into z2.
    EXPECT_EQ(Stored("SELECT z1 || '|' || z2 || '|' || z3 FROM zvon"), "8:05:00|7:00:00|9:40:00");
    EXPECT_EQ(zvon.FieldByName("z1").AsString(), "8:05:00");
    // Memory keeps the z2 read at the open, although the file now has 7:00:00.
    EXPECT_EQ(zvon.FieldByName("z2").AsString(), "8:45:00");
    EXPECT_EQ(zvon.FieldByName("z3").AsString(), "9:40:00");
    // Edit sends the first StateChange, and the second Edit sends nothing. Post sends the other
    // three: UpdateRecord, the return to Browse, then DataSetChange.
    EXPECT_EQ(events,
              (std::vector<TDataEvent>{TDataEvent::StateChange, TDataEvent::UpdateRecord,
                                       TDataEvent::StateChange, TDataEvent::DataSetChange}));

    vkl.Edit();
    vkl.FieldByName("r2").SetAsString("true");
    vkl.FieldByName("r1").SetAsString("False");
    vkl.FieldByName("r5").SetAsString("TRUE");
    vkl.Post();
    // r1, r2 and r5 give 0, 1 and 1, and typeof shows that a flag is stored as a number, not as
    // the word that was set.
    EXPECT_EQ(Stored("SELECT r1 || r2 || r5 || typeof(r2) FROM vkl"), "011integer");
    EXPECT_EQ(vkl.FieldByName("r2").AsString(), "True");
    EXPECT_EQ(vkl.FieldByName("r1").AsString(), "False");
    vkl.Edit();
    // A text that is no flag is refused when it is set, without waiting for Post.
    EXPECT_THROW(vkl.FieldByName("r1").SetAsString("yes"), EDatabaseError);
}

TEST_F(StoreTest, FailedPostKeepsEditStateAndMemory) {
    MakeTimetable();
    TADOConnection connection(file_);
    TADOTable zvon("ADOTable1", connection, "zvon");
    zvon.Open();
    zvon.Edit();
    zvon.FieldByName("z1").SetAsString("9:00:00");

    SQLite::Database other(file_, SQLite::OPEN_READWRITE);
    // Blocks the write but not reading, so Stored can look at the file further down while only the
    // post fails.
    other.exec("BEGIN IMMEDIATE");
    EXPECT_EQ(MessageOf([&] { zvon.Post(); }), "database is locked");
    EXPECT_EQ(zvon.State(), TDataSetState::Edit);
    EXPECT_EQ(zvon.FieldByName("z1").AsString(), "9:00:00");  // the edit is not lost
    other.exec("ROLLBACK");
    EXPECT_EQ(Stored("SELECT z1 FROM zvon"), "8:00:00");

    // Goes back to the values held before the edit, without reading the file.
    zvon.Cancel();
    EXPECT_EQ(zvon.State(), TDataSetState::Browse);
    EXPECT_EQ(zvon.FieldByName("z1").AsString(), "8:00:00");

    zvon.Edit();
    zvon.FieldByName("z1").SetAsString("9:00:00");
    zvon.Post();  // the lock is gone: the same post goes through
    EXPECT_EQ(Stored("SELECT z1 FROM zvon"), "9:00:00");
}

TEST_F(StoreTest, ASaveOfBothTablesIsWholeOrAbsent) {
    MakeTimetable();
    TADOConnection connection(file_);
    TADOTable zvon("ADOTable1", connection, "zvon");
    TADOTable vkl("ADOTable2", connection, "vkl");
    zvon.Open();
    vkl.Open();
    zvon.Edit();
    zvon.FieldByName("z1").SetAsString("9:00:00");
    // Waiting for the file, the times are out of edit state, as the editor leaves them.
    TPendingPost times = zvon.PendingPost();
    zvon.Cancel();
    vkl.Edit();
    vkl.FieldByName("r2").SetAsString("True");
    TWriteTransaction save(connection);
    // zvon is added first and so written first, which lets the trigger on vkl fail the save
    // halfway.
    save.Add(std::move(times));
    save.Add(vkl.PendingPost());

    // The second table's write fails after the first's went into the transaction.
    MakeFile(
        "CREATE TRIGGER refuse BEFORE UPDATE ON vkl BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_EQ(MessageOf([&] { save.Try(); }), "refused");
    // RAISE(ABORT) undoes only its own statement, so the untouched z1 shows that the whole
    // transaction was rolled back.
    EXPECT_EQ(Stored("SELECT z1 || '|' || r2 FROM zvon, vkl"), "8:00:00|0");
    EXPECT_EQ(zvon.FieldByName("z1").AsString(), "8:00:00");
    EXPECT_EQ(vkl.State(), TDataSetState::Edit);
    EXPECT_EQ(vkl.FieldByName("r2").AsString(), "True");

    MakeFile("DROP TRIGGER refuse");
    // A failed Try keeps what was added, so the same object can be tried again once the cause is
    // gone.
    save.Try();
    EXPECT_TRUE(save.Done());
    EXPECT_EQ(Stored("SELECT z1 || '|' || r2 FROM zvon, vkl"), "9:00:00|1");
    EXPECT_EQ(zvon.FieldByName("z1").AsString(), "9:00:00");
    EXPECT_EQ(vkl.State(), TDataSetState::Browse);
    EXPECT_EQ(vkl.FieldByName("r2").AsString(), "True");
}

TEST_F(StoreTest, EmptyTableGetsItsRecordOnPost) {
    MakeFile("CREATE TABLE zvon (z1 TEXT, z2 TEXT DEFAULT '0:00:00')");
    TADOConnection connection(file_);
    TADOTable zvon("ADOTable1", connection, "zvon");
    zvon.Open();
    EXPECT_TRUE(zvon.IsEmpty());
    EXPECT_EQ(zvon.RecordCount(), 0);
    // The fields come from the table's columns, so they exist, and read as empty, even without a
    // record.
    EXPECT_EQ(zvon.Fields(0).AsString(), "");

    zvon.Edit();
    // With no record to change, Edit starts an insert instead.
    EXPECT_EQ(zvon.State(), TDataSetState::Insert);
    zvon.FieldByName("z1").SetAsString("8:00:00");
    zvon.Post();

    EXPECT_EQ(zvon.State(), TDataSetState::Browse);
    EXPECT_EQ(zvon.RecordCount(), 1);
    // z2 was never set and so is left out of the insert, which lets the column's default apply; a
    // NULL written for it would have displaced the default.
    EXPECT_EQ(Stored("SELECT count(*) || '|' || z1 || '|' || z2 FROM zvon"), "1|8:00:00|0:00:00");
    EXPECT_EQ(zvon.FieldByName("z2").AsString(), "0:00:00");  // memory holds what the file has

    zvon.Edit();  // now there is a record: an ordinary edit
    EXPECT_EQ(zvon.State(), TDataSetState::Edit);
}

TEST_F(StoreTest, OthersChangesStayUnseenUntilReopen) {
    MakeTimetable();
    TADOConnection connection(file_);
    TADOTable zvon("ADOTable1", connection, "zvon");
    zvon.Open();
    SQLite::Database(file_, SQLite::OPEN_READWRITE).exec("UPDATE zvon SET z1 = '7:30:00'");

    EXPECT_EQ(zvon.FieldByName("z1").AsString(), "8:00:00");
    zvon.Close();
    zvon.Open();
    EXPECT_EQ(zvon.FieldByName("z1").AsString(), "7:30:00");
}

TEST_F(StoreTest, NextEndsAPendingEdit) {
    MakeTimetable();
    TADOConnection connection(file_);
    TADOTable zvon("ADOTable1", connection, "zvon");
    zvon.Open();

    zvon.Edit();
    zvon.FieldByName("z1").SetAsString("9:00:00");
    // Moving on posts the pending edit first, as the stored 9:00:00 shows.
    zvon.Next();
    EXPECT_EQ(zvon.State(), TDataSetState::Browse);
    EXPECT_EQ(Stored("SELECT z1 FROM zvon"), "9:00:00");
    EXPECT_EQ(zvon.FieldByName("z1").AsString(), "9:00:00");  // one record: it stays there
    EXPECT_TRUE(zvon.Eof());

    // An edit without changes is dropped, not written: a locked file does not matter.
    SQLite::Database other(file_, SQLite::OPEN_READWRITE);
    other.exec("BEGIN EXCLUSIVE");
    zvon.Edit();
    EXPECT_NO_THROW(zvon.Next());
    EXPECT_EQ(zvon.State(), TDataSetState::Browse);
}

TEST_F(StoreTest, NextWalksSeveralRecords) {
    MakeFile("CREATE TABLE t (a TEXT); INSERT INTO t VALUES ('x'), ('y')");
    TADOConnection connection(file_);
    TADOTable table("ADOTable1", connection, "t");
    table.Open();
    // Eof turns true only when Next finds no further record, not on arrival at the last one: the
    // first Next moves to 'y', the second stays there and sets it.
    EXPECT_FALSE(table.Eof());
    table.Next();
    EXPECT_EQ(table.Fields(0).AsString(), "y");
    table.Next();
    EXPECT_EQ(table.Fields(0).AsString(), "y");
    EXPECT_TRUE(table.Eof());
}

TEST_F(StoreTest, QuotesNamesFromTheFile) {
    MakeFile(R"(CREATE TABLE "my ""odd"" table" ("a b" TEXT, "c""d" TEXT);)"
             R"(INSERT INTO "my ""odd"" table" VALUES ('1', '2'))");
    TADOConnection connection(file_);
    TADOTable table("ADOTable1", connection, R"(my "odd" table)");
    table.Open();
    table.Edit();
    // The lookup ignores case here too, and the value must arrive as plain text, though it would
    // end a quoted SQL string if it were pasted into the statement.
    table.FieldByName("A B").SetAsString("x'); DROP TABLE t; --");
    table.FieldByName(R"(c"d)").SetAsString("y");
    table.Post();
    EXPECT_EQ(Stored(R"(SELECT "a b" || "c""d" FROM "my ""odd"" table")"),
              "x'); DROP TABLE t; --y");
}

}  // namespace

namespace {

// A vkl made by hand with the sqlite3 shell: INTEGER or untyped columns.
TEST_F(StoreTest, AFlagsTableReadsItsColumnsAsFlagsByTheirValues) {
    MakeFile(
        "CREATE TABLE vkl (r1 INTEGER, r2 INTEGER, r3, r4 NUMERIC, r5);"
        "INSERT INTO vkl VALUES (1, 0, 1, NULL, 0);");
    TADOConnection connection(file_);
    TADOTable vkl("ADOTable2", connection, "vkl");
    // Set before Open, as the values are read there. These column types do not say boolean, so the
    // table has to be told.
    vkl.SetBooleanColumns(true);
    vkl.Open();
    const std::vector<std::string> flags = {"True", "False", "True", "", "False"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(vkl.Fields(i).AsString(), flags[static_cast<std::size_t>(i)]) << i;
    }
    EXPECT_TRUE(vkl.OddFlags().empty());

    vkl.Edit();
    vkl.Fields(1).SetAsString("True");
    vkl.Post();
    EXPECT_EQ(Stored("SELECT r2 FROM vkl"), "1");
}

TEST_F(StoreTest, OnlyValuesOtherThanZeroOneTrueOrFalseAreOddWhateverTheColumnType) {
    // A TEXT column keeps a 1 as the text '1'; a REAL one keeps 1 as 1.0.
    MakeFile(
        "CREATE TABLE vkl (r1 INTEGER, r2 INTEGER, r3 TEXT, r4 BOOLEAN, r5 TEXT, r6 TEXT,"
        " r7 REAL, r8 REAL, r9);"
        "INSERT INTO vkl VALUES (2, 1, 'yes', 'True', 1, '0', 1, 0.5, 'FALSE');");
    TADOConnection connection(file_);
    TADOTable vkl("ADOTable2", connection, "vkl");
    vkl.SetBooleanColumns(true);
    vkl.Open();
    using Odd = std::vector<std::pair<std::string, std::string>>;
    // The stored value decides, not the column type: r5 holds the text '1' and r7 the number 1.0,
    // and both pass as flags, while 2, 'yes' and 0.5 do not.
    EXPECT_EQ(vkl.OddFlags(), (Odd{{"r1", "2"}, {"r3", "yes"}, {"r8", "0.5"}}));
    // Odd values still read as flags: the numbers 2 and 0.5 as True, the word 'yes' as False.
    const std::vector<std::string> flags = {"True",  "True", "False", "True", "True",
                                            "False", "True", "True",  "False"};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(vkl.Fields(i).AsString(), flags[static_cast<std::size_t>(i)]) << i;
    }

    // What the open found stays as it was: a post's re-read adds nothing.
    vkl.Edit();
    vkl.Fields(1).SetAsString("False");
    vkl.Post();
    EXPECT_EQ(vkl.OddFlags(), (Odd{{"r1", "2"}, {"r3", "yes"}, {"r8", "0.5"}}));
    EXPECT_TRUE(vkl.Active());
}

TEST_F(StoreTest, AFileInWalModeGoesBackToARollbackJournal) {
    MakeTimetable();
    // WAL mode is recorded in the file itself, so it outlasts the connection that set it.
    MakeFile("PRAGMA journal_mode=WAL;");
    ASSERT_EQ(Stored("PRAGMA journal_mode"), "wal");
    {
        // The block closes the connection before the file is examined, so the change has to last
        // beyond it.
        TADOConnection connection(file_);
        connection.Open();
    }
    EXPECT_EQ(Stored("PRAGMA journal_mode"), "delete");
    EXPECT_FALSE(fs::exists(file_ + "-wal"));
}

}  // namespace
