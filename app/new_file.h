#pragma once

#include <string>

// The file steps of making a new file safely, one whole file per system: the file is built
// under a temporary name beside its place and moved there only when complete.

// Whether anything, even a dangling link, has this name.
bool NameTaken(const char* name);

// A new empty file under a fresh name in the working folder; it and its SQLite journal go
// away unless it was moved into place.
class TTemporaryFile {
  public:
    TTemporaryFile();
    ~TTemporaryFile();
    TTemporaryFile(const TTemporaryFile&) = delete;
    TTemporaryFile& operator=(const TTemporaryFile&) = delete;

    const char* Name() const { return name_.c_str(); }

  private:
    std::string name_;
};

struct TPlacement {
    bool Placed = false;
    bool NameTaken = false;  // a file of that name came to be in the meantime
    std::string Error;       // why it failed otherwise
};

// Moves the finished file into place unless a file of that name exists by now, and makes
// the move durable.
TPlacement PlaceWithoutOverwriting(const char* from, const char* to);
