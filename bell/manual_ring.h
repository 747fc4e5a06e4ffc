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
};

// "Подать звонок": a ring by hand of a set length beside the timetable's. The bell's tick asks
// it whether it holds the line (then no stop of the timetable ends the line) and lets it end
// at the first tick its length has passed. It never cuts a scheduled ring short: where one
// still wants the line at its end (scheduledOn), the line stays on for the timetable's own
// stop.
class TManualRing {
  public:
    // A ring ends at the tick nearest its length: ticks come once a second.
    static constexpr qint64 kEarlyMs = 500;

    explicit TManualRing(TManualRingActions actions) : actions_(std::move(actions)) {}

    // Starts a ring of this many seconds on the port, or ends the one running.
    void Press(const QDateTime& now, int seconds, uint8_t code, bool scheduledOn);
    // Before each tick: moves the ring to the port the box names now, so that the old port's
    // relay opens and the bell the operator now names rings for the rest of the length.
    void Follow(uint8_t selected, bool scheduledOn);
    // After each tick: ends the ring whose length has passed.
    void Tick(const QDateTime& now, bool scheduledOn);
    // Ends a ring still running and clears its line, as on the way out.
    void Stop();

    bool Running() const { return port_.has_value(); }

  private:
    void End(bool scheduledOn);

    TManualRingActions actions_;
    TClockProgress progress_;
    std::optional<uint8_t> port_;
    qint64 endsAtMs_ = 0;
};
