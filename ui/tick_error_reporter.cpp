#include "tick_error_reporter.h"

#include <QTimer>

#include "application.h"

TTickErrorReporter::TTickErrorReporter(TApplication& application, QObject* parent)
    : QObject(parent), application_(application) {}

void TTickErrorReporter::Report(const QString& message) {
    const bool repeatTooSoon =
        message == lastShown_ && sinceClosed_.isValid() && sinceClosed_.elapsed() < kRepeatAfterMs;
    if (boxOpen_ || queued_ || repeatTooSoon) {
        ++suppressed_;
        return;
    }
    pending_ = message;
    queued_ = true;
    QTimer::singleShot(0, this, &TTickErrorReporter::ShowQueued);
}

void TTickErrorReporter::ShowQueued() {
    queued_ = false;
    boxOpen_ = true;
    lastShown_ = pending_;
    application_.ShowException(pending_);
    boxOpen_ = false;
    sinceClosed_.start();
}
