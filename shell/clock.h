#pragma once

#include <QDateTime>

// Where the program reads the local date and time; tests set the hour.
class TClock {
  public:
    virtual ~TClock() = default;
    virtual QDateTime Now() const = 0;
};
