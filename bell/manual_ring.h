#pragma once

#include <QDateTime>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "clock_progress.h"

// How a ring by hand reaches the bell line and tells of itself.
struct TManualRingActions {
    // Sets or clears the bell line of a port, where it is not so already.
    std::function<void(uint8_t code, bool on)> SetLine;
    // The ring began or ended on a port; optional.
    std::function<void(uint8_t code)> Began;
    std::function<void(uint8_t code)> Ended;
    // A scheduled ring that shared the line with this one ended with it: its own stop passed
    // while the hand held the line; optional.
    std::function<void(uint8_t code)> ScheduledEnded;
};

// "Подать звонок": a ring by hand of a set length beside the timetable's. The bell's tick asks
// it whether it holds the line (then no stop of the timetable ends the line) and lets it end
// at the first tick its length has passed. It never cuts a scheduled ring short: where one
// still wants the ring's line at its end, the line stays on for the timetable's own stop.
// Each call names the port whose line a scheduled ring still wants, if any.
class TManualRing {
  public:
    // A ring ends at the tick nearest its length: ticks come once a second.
    static constexpr qint64 kEarlyMs = 500;
    using ScheduledPort = std::optional<uint8_t>;

    explicit TManualRing(TManualRingActions actions) : actions_(std::move(actions)) {}

    // Starts a ring of this many seconds on the port, or ends the one running.
    void Press(const QDateTime& now, int seconds, uint8_t code, ScheduledPort scheduled);
    // Before each tick: moves the ring to the port the box names now, so that the old port's
    // relay opens and the bell the operator now names rings for the rest of the length.
    void Follow(uint8_t selected, ScheduledPort scheduled);
    // After each tick: ends the ring whose length has passed.
    void Tick(const QDateTime& now, ScheduledPort scheduled);
    // Ends a ring still running and clears its line, as on the way out.
    void Stop();

    bool Running() const { return port_.has_value(); }

  private:
    // Clears the ring's line unless a scheduled ring still wants it, and tells of the ends.
    void Release(ScheduledPort scheduled);
    void End(ScheduledPort scheduled);
    // Counts a scheduled ring on this ring's line once, from where it is first seen there.
    void NoteScheduled(bool on);

    TManualRingActions actions_;
    TClockProgress progress_;
    std::optional<uint8_t> port_;
    qint64 endsAtMs_ = 0;
    // The scheduled rings that began on this ring's line while it ran, or were on it at its
    // start, and whether one was on it at the last tick.
    int shared_ = 0;
    bool scheduledWasOn_ = false;
};
