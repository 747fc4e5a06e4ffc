#pragma once

#include <string>
#include <vector>

// A machine-wide lock on one bell output (a parallel port, a relay board's channel), held for
// the life of the program: a second copy that would drive the same output, from whatever
// data folder, can tell and step back before it touches it. The system drops the lock with
// the process, however the process ends.
class TBellOutputLock {
  public:
    // Takes the lock on the output named `output`, never waiting for it. The prefix places
    // the lock: the system's own place unless a test gives another.
    explicit TBellOutputLock(std::string output, const std::string& prefix = DefaultPrefix());
    ~TBellOutputLock();
    TBellOutputLock(const TBellOutputLock&) = delete;
    TBellOutputLock& operator=(const TBellOutputLock&) = delete;

    // False when another process, or another lock of this one, holds the output.
    bool Acquired() const { return acquired_; }
    const std::string& Output() const { return output_; }

    static std::string DefaultPrefix();

  private:
    std::string output_;
    long long handle_ = -1;
    bool acquired_ = false;
};

// The outputs a program on the system's parallel ports drives: every port it may test or
// pick. None where the port's own driver already refuses a second user.
std::vector<std::string> ParallelPortOutputs();
// The lock's name for an output: unsafe characters as '_'.
std::string BellOutputLockName(const std::string& output);
