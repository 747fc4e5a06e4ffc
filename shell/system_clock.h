/*
 * Answers TClock's Now() with the machine's current local date and time.
 */
#pragma once

#include "clock.h"

class TSystemClock : public TClock {
  public:
    QDateTime Now() const override { return QDateTime::currentDateTime(); }
};
