#pragma once

#include <sys/types.h>

#include <string>

// The sqlite3 command-line client holding a lock on a file until Release, as another program
// sharing the timetable would: a write lock (BEGIN IMMEDIATE), a reader's shared lock, which
// lets a writer begin but not commit, or the exclusive lock of a commit, which keeps readers
// out too.
class TLockHolder {
  public:
    enum class Kind { Write, Read, Exclusive };

    // Returns once the client holds the lock; `statements` run inside its transaction.
    explicit TLockHolder(const std::string& file, const std::string& statements = "",
                         Kind kind = Kind::Write);
    ~TLockHolder();
    TLockHolder(const TLockHolder&) = delete;
    TLockHolder& operator=(const TLockHolder&) = delete;

    // Ends the transaction (COMMIT or ROLLBACK) and waits for the client to end.
    void Release(bool commit = false);
    // The client itself rolls back that long from now, whatever this process does meanwhile.
    void ReleaseAfter(int milliseconds);

  private:
    void Send(const std::string& text);
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
};

// Runs SQL through the sqlite3 client, as a separate process; returns its exit status.
int RunSqliteClient(const std::string& file, const std::string& sql);
