#pragma once

#include <QDateTime>

// How far a clock has moved forward across the moments it was read at. A step back adds
// nothing, so "a minute since" cannot come early when the clock is set back, and a clock
// stepped far forward counts as that much time passed.
class TClockProgress {
  public:
    // Takes a reading; returns the progress in milliseconds up to it.
    qint64 Advance(const QDateTime& now);

  private:
    QDateTime last_;
    qint64 progressMs_ = 0;
};
