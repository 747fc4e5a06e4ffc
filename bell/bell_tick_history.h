#pragma once

#include <QDateTime>
#include <QTime>
#include <optional>
#include <vector>

#include "clock_progress.h"

// The moment with its milliseconds dropped: the second it falls in.
QDateTime WholeSecond(const QDateTime& moment);

// What the bell's tick keeps from one tick to the next: the last second it looked at, so
// that seconds slept through (a stalled machine, a clock stepped forward) are looked at late,
// and when each slot last rang, so that a clock set back does not ring a slot twice.
class TBellTickHistory {
  public:
    // A gap up to this long is caught up: a bell is at most this late.
    static constexpr int kCatchUpSeconds = 60;
    // A slot rings at most once within this much of the clock's progress.
    static constexpr qint64 kRingAgainAfterMs = 60'000;

    struct Gap {
        // The seconds between the last tick looked at and now, oldest first.
        std::vector<QTime> skipped;
        // More than kCatchUpSeconds passed: nothing is caught up.
        bool tooLong = false;
    };

    // Marks now as looked at. The first tick, a second ticked again and a clock set back
    // give an empty gap; a clock set back also lets go of a held ring.
    Gap Advance(const QDateTime& now);
    bool MayRing(int slot) const;
    void NoteRang(int slot);
    // A ring begun late is held on until a stop second: no stop check ends it before then.
    void HoldRing(const QDateTime& until) { heldUntil_ = until; }
    bool RingHeld(const QDateTime& now) const { return heldUntil_.isValid() && now < heldUntil_; }

  private:
    QDateTime lastSecond_;
    TClockProgress progress_;
    qint64 progressMs_ = 0;
    std::vector<std::optional<qint64>> rangAt_;
    QDateTime heldUntil_;
};
