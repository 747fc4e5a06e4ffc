#include "clock_progress.h"

qint64 TClockProgress::Advance(const QDateTime& now) {
    if (last_.isValid()) {
        const qint64 step = last_.msecsTo(now);
        if (step > 0) {
            progressMs_ += step;
        }
    }
    last_ = now;
    return progressMs_;
}
