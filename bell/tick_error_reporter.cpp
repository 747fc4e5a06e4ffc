#include "tick_error_reporter.h"

#include <QTimer>

#include "application.h"
#include "clock.h"

TTickErrorReporter::TTickErrorReporter(TApplication& application, QObject* parent)
    : QObject(parent), application_(application) {}

void TTickErrorReporter::Report(const QString& message) {
    const qint64 now = progress_.Advance(application_.Clock().Now());
    if (boxOpen_ || queued_ || (message == lastShown_ && RepeatTooSoon(now))) {
        ++suppressed_;
        return;
    }
    pending_ = message;
    queued_ = true;
    QTimer::singleShot(0, this, &TTickErrorReporter::ShowQueued);
}

bool TTickErrorReporter::RepeatTooSoon(qint64 now) const {
    return closedAtMs_ && now - *closedAtMs_ < kRepeatAfterMs;
}

void TTickErrorReporter::ShowQueued() {
    queued_ = false;
    boxOpen_ = true;
    lastShown_ = pending_;
    application_.ShowException(pending_);
    boxOpen_ = false;
    closedAtMs_ = progress_.Advance(application_.Clock().Now());
}
