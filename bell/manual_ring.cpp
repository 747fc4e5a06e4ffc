#include "manual_ring.h"

void TManualRing::Press(const QDateTime& now, int seconds, uint8_t code, ScheduledPort scheduled) {
    const qint64 progress = progress_.Advance(now);
    if (port_) {
        End(scheduled);
        return;
    }
    port_ = code;
    NoteScheduled(scheduled == port_);
    endsAtMs_ = progress + seconds * qint64{1000} - kEarlyMs;
    actions_.SetLine(code, true);
    if (actions_.Began) {
        actions_.Began(code);
    }
}

void TManualRing::Follow(uint8_t selected, ScheduledPort scheduled) {
    if (!port_ || *port_ == selected) {
        return;
    }
    // A scheduled ring on the old port ends there at its own stop, with the other ports'.
    Release(scheduled);
    port_ = selected;
    NoteScheduled(scheduled == port_);
    actions_.SetLine(selected, true);
    if (actions_.Began) {
        actions_.Began(selected);
    }
}

void TManualRing::Tick(const QDateTime& now, ScheduledPort scheduled) {
    const qint64 progress = progress_.Advance(now);
    if (!port_) {
        return;
    }
    NoteScheduled(scheduled == port_);
    if (progress >= endsAtMs_) {
        End(scheduled);
    }
}

void TManualRing::Stop() {
    if (port_) {
        End(std::nullopt);
    }
}

void TManualRing::Release(ScheduledPort scheduled) {
    const uint8_t code = *port_;
    const bool stillWanted = scheduled == port_;
    if (!stillWanted) {
        actions_.SetLine(code, false);
    }
    if (actions_.Ended) {
        actions_.Ended(code);
    }
    // While the hand held the line no stop could end the scheduled rings on it: they end
    // here, where the hand lets go. One still wanting the line ends at its own stop instead.
    const int ended = stillWanted ? shared_ - 1 : shared_;
    for (int i = 0; i < ended && actions_.ScheduledEnded; ++i) {
        actions_.ScheduledEnded(code);
    }
    shared_ = 0;
    scheduledWasOn_ = false;
}

void TManualRing::NoteScheduled(bool on) {
    if (on && !scheduledWasOn_) {
        ++shared_;
    }
    scheduledWasOn_ = on;
}

void TManualRing::End(ScheduledPort scheduled) {
    Release(scheduled);
    port_.reset();
}
