// The file shared with another program: its write lock, and its changes while the store is
// open.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "ado_connection.h"
#include "ado_table.h"
#include "database_error.h"
#include "lock_holder.h"
#include "safety_support.h"
#include "write_transaction.h"

namespace {

class SharingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        file_ = folder_.Path("Baza.db");
        WriteTimetableFile(file_, TimetableA());
        zvon_.Open();
        vkl_.Open();
    }

    // zvon in edit state holding B, as the save leaves it just before its Post.
    void EditTimesToB() {
        zvon_.Edit();
        for (int k = 1; k <= 40; ++k) {
            zvon_.FieldByName("Z" + std::to_string(k))
                .SetAsString(TimetableB().Times[size_t(k - 1)]);
        }
    }
    void EditFlagsToB() {
        vkl_.Edit();
        for (int k = 1; k <= 40; ++k) {
            vkl_.FieldByName("r" + std::to_string(k))
                .SetAsString(TimetableB().Rings[size_t(k - 1)] ? "True" : "False");
        }
    }

    TScratchFolder folder_;
    std::string file_;
    TADOConnection connection_{folder_.Path("Baza.db")};
    TADOTable zvon_{"ADOTable1", connection_, "zvon"};
    TADOTable vkl_{"ADOTable2", connection_, "vkl"};
};

std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const EDatabaseError& e) {
        return e.what();
    }
    return "no error";
}

TEST_F(SharingTest, SaveUnderAnotherProgramsLockFailsThenSucceedsOnceReleased) {
    TLockHolder holder(file_);
    EditTimesToB();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ErrorOf([this] { zvon_.Post(); }), "database is locked");
    const std::chrono::duration<double> waited = std::chrono::steady_clock::now() - start;
    std::printf("sharing: the locked save gave up after %.2f s\n", waited.count());

    // The edit is kept for the next try, and the file is untouched.
    EXPECT_EQ(zvon_.State(), TDataSetState::Edit);
    EXPECT_EQ(zvon_.FieldByName("z1").AsString(), TimetableB().Times[0]);
    holder.Release();
    EXPECT_EQ(WhichTimes(ReadTimetableFile(file_)), 'A');

    zvon_.Post();
    EditFlagsToB();
    vkl_.Post();
    const TStoredTimetable stored = ReadTimetableFile(file_);
    EXPECT_EQ(WhichTimes(stored), 'B');
    EXPECT_EQ(WhichFlags(stored), 'B');
}

// The save's one transaction under the client's lock: refused at once as busy with neither
// table in the file nor in memory, and whole on the next try once the lock is gone.
TEST_F(SharingTest, OneTransactionForBothTablesIsBusyAsAWholeThenWhole) {
    EditTimesToB();
    EditFlagsToB();
    TWriteTransaction save(connection_);
    save.Add(zvon_.PendingPost());
    save.Add(vkl_.PendingPost());
    {
        TLockHolder holder(file_);
        EXPECT_THROW(save.Try(), EDatabaseBusy);
        EXPECT_FALSE(save.Done());
        EXPECT_EQ(zvon_.State(), TDataSetState::Edit);
        EXPECT_EQ(vkl_.State(), TDataSetState::Edit);
        holder.Release();
    }
    TStoredTimetable stored = ReadTimetableFile(file_);
    EXPECT_EQ(WhichTimes(stored), 'A');
    EXPECT_EQ(WhichFlags(stored), 'A');

    save.Try();
    stored = ReadTimetableFile(file_);
    EXPECT_EQ(WhichTimes(stored), 'B');
    EXPECT_EQ(WhichFlags(stored), 'B');
    EXPECT_EQ(zvon_.State(), TDataSetState::Browse);
    EXPECT_EQ(vkl_.State(), TDataSetState::Browse);
    EXPECT_EQ(zvon_.FieldByName("z1").AsString(), TimetableB().Times[0]);
}

TEST_F(SharingTest, AnotherProgramsChangeIsNotSeenAndTheNextSaveDecidesPerColumn) {
    ASSERT_EQ(RunSqliteClient(file_,
                              "UPDATE zvon SET z1 = '23:59:00', z2 = '23:58:00';"
                              "UPDATE vkl SET r1 = 1 - r1, r2 = 1 - r2;"),
              0);
    // The open tables still read what they read at open.
    EXPECT_EQ(zvon_.FieldByName("z1").AsString(), TimetableA().Times[0]);
    EXPECT_EQ(vkl_.FieldByName("r1").AsString(), TimetableA().Rings[0] ? "True" : "False");

    // The next save writes all 40 times and only the flags changed here (r3).
    zvon_.Edit();
    for (int k = 1; k <= 40; ++k) {
        zvon_.FieldByName("Z" + std::to_string(k)).SetAsString(TimetableA().Times[size_t(k - 1)]);
    }
    zvon_.Post();
    vkl_.Edit();
    vkl_.FieldByName("r3").SetAsString(TimetableA().Rings[2] ? "False" : "True");
    vkl_.Post();

    const TStoredTimetable stored = ReadTimetableFile(file_);
    EXPECT_EQ(WhichTimes(stored), 'A');
    EXPECT_EQ(stored.flags[0], TimetableA().Rings[0] ? "0" : "1");  // the other program's
    EXPECT_EQ(stored.flags[1], TimetableA().Rings[1] ? "0" : "1");
    EXPECT_EQ(stored.flags[2], TimetableA().Rings[2] ? "0" : "1");  // this program's
    EXPECT_EQ(stored.flags[3], TimetableA().Rings[3] ? "1" : "0");  // untouched
}

}  // namespace
