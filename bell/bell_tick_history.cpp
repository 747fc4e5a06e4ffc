/*
 * Works out which seconds passed unseen between ticks and which slots rang too recently to ring
 * again. Advance has to run first in a tick, since MayRing and NoteRang measure against the
 * progress it stores.
 */
#include "bell_tick_history.h"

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
        // A hold kept after a step back would last until the clock reached its old end again.
        if (passed < 0) {
            heldUntil_ = QDateTime();
        } else if (passed > kCatchUpSeconds) {
            gap.tooLong = true;
        } else {
            // From 10:00:05 to 10:00:08 this gives :06 and :07; now itself is left to the caller.
            for (qint64 s = 1; s < passed; ++s) {
                gap.skipped.push_back(lastSecond_.addSecs(s).time());
            }
        }
    }
    lastSecond_ = second;
    return gap;
}

bool TBellTickHistory::MayRing(const Ring& ring) const {
    const auto found = rangAt_.find(ring);
    return found == rangAt_.end() || progressMs_ - found->second >= kRingAgainAfterMs;
}

void TBellTickHistory::NoteRang(const Ring& ring) {
    // Rings long past can ring again anyway: forgetting them keeps the map small.
    std::erase_if(rangAt_, [this](const auto& rang) {
        return progressMs_ - rang.second >= kRingAgainAfterMs;
    });
    rangAt_[ring] = progressMs_;
}
