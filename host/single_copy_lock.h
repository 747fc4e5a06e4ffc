#pragma once

#include <string>

// A lock on the data folder, held for the life of the program, so that a second copy started
// on the same folder can tell and step back before it touches the port or the timetable. The
// operating system drops it with the process, however the process ends.
class TSingleCopyLock {
  public:
    // Takes the lock on the lock file in the working folder, never waiting for it.
    explicit TSingleCopyLock(std::string fileName = "zvonar.lock");
    ~TSingleCopyLock();
    TSingleCopyLock(const TSingleCopyLock&) = delete;
    TSingleCopyLock& operator=(const TSingleCopyLock&) = delete;

    // False when another process holds the lock.
    bool Acquired() const { return acquired_; }

  private:
    std::string fileName_;
    long long handle_ = -1;
    bool acquired_ = false;
};
