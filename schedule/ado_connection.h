#pragma once

#include <memory>
#include <optional>
#include <string>

#include "file_identity.h"

namespace SQLite {
class Database;
}

// The connection to the timetable file. It opens an existing SQLite file read-write and
// never creates one. Unless told to wait, it never waits on another program's lock: a
// statement that meets one fails at once with SQLite's busy error, and the caller decides
// when to try again.
class TADOConnection {
  public:
    explicit TADOConnection(std::string fileName = "Baza.db");
    ~TADOConnection();
    TADOConnection(const TADOConnection&) = delete;
    TADOConnection& operator=(const TADOConnection&) = delete;

    // Throws EDatabaseError with SQLite's message when the file is missing, is not a
    // database or cannot be read (locked). Does nothing when already connected.
    void Open();
    bool Connected() const;
    // How long statements, Open's included, wait for another program's lock; 0 (the default)
    // returns at once.
    void WaitForLocks(int milliseconds);
    // Throws EDatabaseError when not connected.
    SQLite::Database& Database();

    const std::string& FileName() const { return fileName_; }

    // Whether the path still names the file that Open opened: false once it was deleted,
    // moved away or replaced by another file.
    bool FileStillOpen() const;
    // The message of a write the store refused: its own, or plain words when the file is no
    // longer the one that was opened (SQLite then speaks of a read-only database).
    std::string WriteFailure(const std::string& storeMessage) const;

  private:
    std::string fileName_;
    std::unique_ptr<SQLite::Database> db_;
    std::optional<TFileIdentity> opened_;
    int lockWaitMs_ = 0;
};
