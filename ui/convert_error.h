#pragma once

#include <stdexcept>
#include <string>

// A text that does not read as the value asked for; its message is what the user is shown.
class EConvertError : public std::runtime_error {
  public:
    explicit EConvertError(const std::string& message) : std::runtime_error(message) {}
};
