#include "bell_tick_history.h"

#include <cstddef>

TBellTickHistory::Gap TBellTickHistory::Advance(const QDateTime& now) {
    progressMs_ = progress_.Advance(now);
    QDateTime second = now;
    second.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    Gap gap;
    if (lastSecond_.isValid()) {
        const qint64 passed = lastSecond_.secsTo(second);
        if (passed < 0) {
            heldUntil_ = QDateTime();
        } else if (passed > kCatchUpSeconds) {
            gap.tooLong = true;
        } else {
            for (qint64 s = 1; s < passed; ++s) {
                gap.skipped.push_back(lastSecond_.addSecs(s).time());
            }
        }
    }
    lastSecond_ = second;
    return gap;
}

bool TBellTickHistory::MayRing(int slot) const {
    const auto index = static_cast<size_t>(slot);
    return index >= rangAt_.size() || !rangAt_[index] ||
           progressMs_ - *rangAt_[index] >= kRingAgainAfterMs;
}

void TBellTickHistory::NoteRang(int slot) {
    const auto index = static_cast<size_t>(slot);
    if (index >= rangAt_.size()) {
        rangAt_.resize(index + 1);
    }
    rangAt_[index] = progressMs_;
}
