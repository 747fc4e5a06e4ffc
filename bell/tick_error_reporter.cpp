/*
 * Turns reported errors into message boxes, one at a time. Report queues a message and returns;
 * ShowQueued runs later from the event loop, and the flags make Report count whatever arrives in
 * between.
 */
#include "tick_error_reporter.h"

#include <QTimer>

#include "application.h"
#include "clock.h"

TTickErrorReporter::TTickErrorReporter(TApplication& application, QObject* parent)
    : QObject(parent), application_(application) {}

void TTickErrorReporter::Report(const QString& message) {
    const qint64 now = progress_.Advance(application_.Clock().Now());
    if (boxOpen_ || queued_ || RepeatTooSoon(message, now)) {
        ++suppressed_;
        return;
    }
    pending_ = message;
    queued_ = true;
    // With this as context, the call is dropped if the reporter is destroyed first.
    QTimer::singleShot(0, this, &TTickErrorReporter::ShowQueued);
}

bool TTickErrorReporter::RepeatTooSoon(const QString& message, qint64 now) const {
    const auto closed = closedAtMs_.find(message);
    return closed != closedAtMs_.end() && now - closed->second < kRepeatAfterMs;
}

void TTickErrorReporter::ShowQueued() {
    queued_ = false;
    boxOpen_ = true;
    const QString shown = pending_;
    application_.ShowException(shown);
    boxOpen_ = false;
    // Read again after the box closes, so the minute starts at closing, not at opening.
    const qint64 now = progress_.Advance(application_.Clock().Now());
    // Errors a minute past may come back anyway: forgetting them keeps the map small.
    std::erase_if(closedAtMs_,
                  [now](const auto& closed) { return now - closed.second >= kRepeatAfterMs; });
    closedAtMs_[shown] = now;
}
