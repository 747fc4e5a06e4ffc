#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "file_identity.h"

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
    // How long a statement waits for another process's lock.
    void SetBusyTimeout(int milliseconds) { busyTimeoutMs_ = milliseconds; }
    // Runs every few milliseconds while a statement waits for another process's lock, so
    // that the caller's clock-driven work goes on meanwhile.
    void SetWaitHook(std::function<void()> hook) { waitHook_ = std::move(hook); }

    // Waits, as a write would, until another process's write lock is gone, and takes none:
    // throws the store's busy error when the busy timeout runs out first.
    void WaitUntilWritable();

    // Whether the path still names the file that Open opened: false once it was deleted,
    // moved away or replaced by another file.
    bool FileStillOpen() const;
    // The message of a write the store refused: its own, or plain words when the file is no
    // longer the one that was opened (SQLite then speaks of a read-only database).
    std::string WriteFailure(const std::string& storeMessage) const;

  private:
    static int BusyHandler(void* self, int attempt);

    std::string fileName_;
    int busyTimeoutMs_ = 3000;
    std::function<void()> waitHook_;
    std::chrono::steady_clock::time_point waitStarted_;
    std::unique_ptr<SQLite::Database> db_;
    std::optional<TFileIdentity> opened_;
};
