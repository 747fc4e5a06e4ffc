#pragma once

#include <QDateTime>
#include <QString>
#include <QTime>
#include <map>
#include <tuple>
#include <vector>

#include "clock_progress.h"

// The moment with its milliseconds dropped: the second it falls in.
QDateTime WholeSecond(const QDateTime& moment);

// What the bell's tick keeps from one tick to the next: the last second it looked at, so
// that seconds slept through (a stalled machine, a clock stepped forward) are looked at late,
// when each slot last rang, so that a clock set back does not ring a slot twice, and whether
// a scheduled ring still wants the line, for a ring by hand that ends meanwhile.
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

    // A slot of one timetable at its time: another day's timetable, or a slot moved to
    // another time, is another ring, however soon after.
    struct Ring {
        int timetable;
        int slot;
        QString text;
        bool operator<(const Ring& other) const {
            return std::tie(timetable, slot, text) <
                   std::tie(other.timetable, other.slot, other.text);
        }
    };

    // Marks now as looked at. The first tick, a second ticked again and a clock set back
    // give an empty gap; a clock set back also lets go of a held ring.
    Gap Advance(const QDateTime& now);
    bool MayRing(const Ring& ring) const;
    void NoteRang(const Ring& ring);
    // A ring begun late is held on until a stop second: no stop check ends it before then.
    void HoldRing(const QDateTime& until) { heldUntil_ = until; }
    bool RingHeld(const QDateTime& now) const { return heldUntil_.isValid() && now < heldUntil_; }
    // From a slot's ring to the stop that ends it, whatever else holds the line meanwhile.
    void SetScheduledOn(bool on) { scheduledOn_ = on; }
    bool ScheduledOn(const QDateTime& now) const { return scheduledOn_ || RingHeld(now); }

  private:
    QDateTime lastSecond_;
    TClockProgress progress_;
    qint64 progressMs_ = 0;
    std::map<Ring, qint64> rangAt_;
    QDateTime heldUntil_;
    bool scheduledOn_ = false;
};
