#pragma once

#include <stdexcept>
#include <string>

// Every failure of the store: its message is what the user is shown.
class EDatabaseError : public std::runtime_error {
  public:
    explicit EDatabaseError(const std::string& message) : std::runtime_error(message) {}
};

// Another program holds the file: nothing was written, and the same write may be tried again.
class EDatabaseBusy : public EDatabaseError {
  public:
    using EDatabaseError::EDatabaseError;
};
