#include "tick_error_reporter.h"

#include <QTimer>

#include "application.h"
#include "clock.h"

TTickErrorReporter::TTickErrorReporter(TApplication& application, QObject* parent)
    : QObject(parent), application_(application) {}

void TTickErrorReporter::Report(const QString& message) {
    if (boxOpen_ || queued_ || (message == lastShown_ && RepeatTooSoon())) {
        ++suppressed_;
        return;
    }
    pending_ = message;
    queued_ = true;
    QTimer::singleShot(0, this, &TTickErrorReporter::ShowQueued);
}

bool TTickErrorReporter::RepeatTooSoon() const {
    if (!closedAt_.isValid()) {
        return false;
    }
    // By the program's clock; one set back counts as the minute passed.
    const qint64 since = closedAt_.msecsTo(application_.Clock().Now());
    return since >= 0 && since < kRepeatAfterMs;
}

void TTickErrorReporter::ShowQueued() {
    queued_ = false;
    boxOpen_ = true;
    lastShown_ = pending_;
    application_.ShowException(pending_);
    boxOpen_ = false;
    closedAt_ = application_.Clock().Now();
}
