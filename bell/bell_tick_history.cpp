#include "bell_tick_history.h"

#include <cstddef>

QDateTime WholeSecond(const QDateTime& moment) {
    QDateTime second = moment;
    second.setTime(QTime(moment.time().hour(), moment.time().minute(), moment.time().second()));
    return second;
}

TBellTickHistory::Gap TBellTickHistory::Advance(const QDateTime& now) {
    progressMs_ = progress_.Advance(now);
    const QDateTime second = WholeSecond(now);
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
