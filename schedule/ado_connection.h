#pragma once

#include <memory>
#include <string>

namespace SQLite {
class Database;
}

// The connection to the timetable file. It opens an existing SQLite file read-write and
// never creates one.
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
    // Throws EDatabaseError when not connected.
    SQLite::Database& Database();

    const std::string& FileName() const { return fileName_; }
    // How long a statement waits for another process's lock; set before Open.
    void SetBusyTimeout(int milliseconds) { busyTimeoutMs_ = milliseconds; }

  private:
    std::string fileName_;
    int busyTimeoutMs_ = 3000;
    std::unique_ptr<SQLite::Database> db_;
};
