// A save cut short by the death of the process leaves each table with its old record or its
// new one, whole.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SQLiteCpp/Database.h>
#include <chrono>
#include <cstdio>
#include <map>
#include <random>

#include "ado_connection.h"
#include "ado_table.h"
#include "safety_support.h"

namespace {

// Each round is one fork, one SIGKILL and one look at the file. The closing check wants at least
// 200 kills, so a value below that fails the test.
constexpr int kKills = 250;

// The child: saves A and B in turn for ever, starting with the one the file does not hold.
[[noreturn]] void SaveForever(const std::string& file, int readyFd) {
    // The child is a copy of the test process, so no exception may unwind into the test runner
    // there. _exit also skips the exit handlers and the buffered output copied from the parent.
    try {
        TADOConnection connection(file);
        TADOTable zvon("ADOTable1", connection, "zvon");
        TADOTable vkl("ADOTable2", connection, "vkl");
        zvon.Open();
        vkl.Open();
        // Only z1 decides. A kill between the two Posts can leave zvon with B and vkl with A; the
        // child then saves A first, and SaveThroughStore finds no flag to set.
        bool nextIsA = zvon.FieldByName("z1").AsString() != TimetableA().Times[0];
        const char ready = 'r';
        // Sent once both tables are open, so the parent's random delay runs over the saves and not
        // over the start-up.
        if (write(readyFd, &ready, 1) != 1) {
            _exit(2);
        }
        for (;;) {
            SaveThroughStore(zvon, vkl, nextIsA ? TimetableA() : TimetableB());
            nextIsA = !nextIsA;
        }
    } catch (...) {
        _exit(3);
    }
}

// Averages ten saves on a file that holds A. They go B, A, B and so on, so each one changes the
// record and the last leaves A again.
double MillisecondsPerSave(const std::string& file) {
    TADOConnection connection(file);
    TADOTable zvon("ADOTable1", connection, "zvon");
    TADOTable vkl("ADOTable2", connection, "vkl");
    zvon.Open();
    vkl.Open();
    constexpr int kSaves = 10;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kSaves; ++i) {
        SaveThroughStore(zvon, vkl, i % 2 == 0 ? TimetableB() : TimetableA());
    }
    const std::chrono::duration<double, std::milli> spent =
        std::chrono::steady_clock::now() - start;
    return spent.count() / kSaves;
}

// The record as the store reads it after the kill: 'A', 'B' or '?'.
std::pair<char, char> WhatTheStoreReads(const std::string& file) {
    TADOConnection connection(file);
    TADOTable zvon("ADOTable1", connection, "zvon");
    TADOTable vkl("ADOTable2", connection, "vkl");
    zvon.Open();  // rolls back what a killed save left in the journal
    vkl.Open();
    auto which = [](TADOTable& table, const char* prefix, auto valueOf) {
        if (table.RecordCount() != 1 || table.FieldCount() != 40) {
            return '?';
        }
        // Both start true and one differing column clears either, so a mixed record ends as '?'.
        // Column names count from 1, the arrays from 0.
        bool isA = true;
        bool isB = true;
        for (int k = 1; k <= 40; ++k) {
            const std::string text = table.FieldByName(prefix + std::to_string(k)).AsString();
            isA = isA && text == valueOf(TimetableA(), k - 1);
            isB = isB && text == valueOf(TimetableB(), k - 1);
        }
        return isA ? 'A' : isB ? 'B' : '?';
    };
    const char times =
        which(zvon, "z", [](const TimetableRecord& r, int i) { return r.Times[size_t(i)]; });
    const char flags = which(vkl, "r", [](const TimetableRecord& r, int i) {
        return std::string(r.Rings[size_t(i)] ? "True" : "False");
    });
    // The letters may differ: zvon is posted before vkl, so a kill between them can give B and A.
    return {times, flags};
}

TEST(CrashSafety, KilledSavesLeaveOldOrNewRecordsWhole) {
    TScratchFolder folder;
    const std::string file = folder.Path("Baza.db");
    WriteTimetableFile(file, TimetableA());
    {
        TADOConnection connection(file);
        connection.Open();
        // The durable settings the store relies on.
        EXPECT_EQ(connection.Database().execAndGet("PRAGMA synchronous").getInt(), 2);
        // With a rollback journal, the next opening can undo a half-written save. The 2 above is
        // SQLite's FULL level of syncing.
        EXPECT_EQ(connection.Database().execAndGet("PRAGMA journal_mode").getString(), "delete");
    }
    const double saveMs = MillisecondsPerSave(file);

    std::mt19937 random(20240305);
    // Microseconds, up to about three saves plus 1 ms: a 2 ms save gives 0 to 7000, so kills can
    // land in any phase of a save.
    std::uniform_int_distribution<int> delayUs(0, static_cast<int>(saveMs * 3000) + 1000);
    std::map<std::string, int> outcomes;
    int kills = 0;
    int bad = 0;
    for (int round = 0; round < kKills; ++round) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        // No connection is open in the parent here, as SQLite connections must not be carried
        // across a fork.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ready[0]);
            SaveForever(file, ready[1]);
        }
        // Otherwise the parent would hold the write end itself, and the read below would block for
        // ever if the child died before its byte.
        close(ready[1]);
        char byte = 0;
        const bool started = read(ready[0], &byte, 1) == 1;
        close(ready[0]);
        usleep(static_cast<useconds_t>(delayUs(random)));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(started) << "the saving child did not start";
        // A child that had already left with 2 or 3 shows up here as exited, although the kill was
        // sent.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the saving child ended by itself, status " << status;
        ++kills;

        std::pair<char, char> seen{'?', '?'};
        try {
            seen = WhatTheStoreReads(file);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "round " << round << ": the file does not open: " << e.what();
        }
        // Opened after the store has read the file, because a read-only connection cannot roll
        // back a leftover journal.
        SQLite::Database check(file, SQLite::OPEN_READONLY);
        const std::string integrity = check.execAndGet("PRAGMA integrity_check").getString();
        if (seen.first == '?' || seen.second == '?' || integrity != "ok") {
            ++bad;
            ADD_FAILURE() << "round " << round << ": zvon " << seen.first << ", vkl " << seen.second
                          << ", integrity " << integrity;
        }
        ++outcomes[std::string("zvon ") + seen.first + " vkl " + seen.second];
    }
    std::printf("crash-safety: %d kills, %d bad outcomes (a save takes %.2f ms)\n", kills, bad,
                saveMs);
    for (const auto& [outcome, count] : outcomes) {
        std::printf("crash-safety:   %s: %d\n", outcome.c_str(), count);
    }
    EXPECT_GE(kills, 200);
    EXPECT_EQ(bad, 0);
}

}  // namespace
