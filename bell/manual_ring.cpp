#include "manual_ring.h"

void TManualRing::Press(const QDateTime& now, int seconds, uint8_t code, bool scheduledOn) {
    const qint64 progress = progress_.Advance(now);
    if (port_) {
        End(scheduledOn);
        return;
    }
    port_ = code;
    endsAtMs_ = progress + seconds * qint64{1000} - kEarlyMs;
    actions_.SetLine(code, true);
    if (actions_.Began) {
        actions_.Began(code);
    }
}

void TManualRing::Follow(uint8_t selected, bool scheduledOn) {
    if (!port_ || *port_ == selected) {
        return;
    }
    // A scheduled ring on the old port ends there at its own stop, with the other ports'.
    if (!scheduledOn) {
        actions_.SetLine(*port_, false);
    }
    if (actions_.Ended) {
        actions_.Ended(*port_);
    }
    port_ = selected;
    actions_.SetLine(selected, true);
    if (actions_.Began) {
        actions_.Began(selected);
    }
}

void TManualRing::Tick(const QDateTime& now, bool scheduledOn) {
    const qint64 progress = progress_.Advance(now);
    if (port_ && progress >= endsAtMs_) {
        End(scheduledOn);
    }
}

void TManualRing::Stop() {
    if (port_) {
        End(false);
    }
}

void TManualRing::End(bool scheduledOn) {
    const uint8_t code = *port_;
    port_.reset();
    if (!scheduledOn) {
        actions_.SetLine(code, false);
    }
    if (actions_.Ended) {
        actions_.Ended(code);
    }
}
