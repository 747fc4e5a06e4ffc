/*
 * Runs a save attempt at once and, while the file is busy, again from single-shot timers until it
 * succeeds, is refused or the deadline passes; each way out goes through End.
 */
#include "save_retry.h"

#include <QTimer>
#include <algorithm>

#include "application.h"
#include "database_error.h"

TSaveRetry::TSaveRetry(TApplication& application, std::function<void(bool)> setTakesInput,
                       QObject* parent)
    : QObject(parent), application_(application), setTakesInput_(std::move(setTakesInput)) {}

void TSaveRetry::Start(std::function<void()> attempt, std::function<void()> end) {
    sinceClick_.start();
    attempt_ = std::move(attempt);
    end_ = std::move(end);
    Try();
}

void TSaveRetry::Try() {
    try {
        attempt_();
    } catch (const EDatabaseBusy&) {
        const qint64 left = kDeadlineMs - sinceClick_.elapsed();
        if (left > 0) {
            if (!waiting_) {
                waiting_ = true;
                setTakesInput_(false);
            }
            // The last wait is cut to the time left: at 2990 ms it is 10 ms, not 20.
            QTimer::singleShot(std::min<qint64>(kRetryMs, left), this, &TSaveRetry::Retry);
            return;
        }
        End();
        throw;
    } catch (...) {
        End();
        throw;
    }
    End();
    emit Saved();
}

void TSaveRetry::Retry() {
    // A timer set before Abandon still fires; the empty attempt_ then makes it do nothing.
    if (Running()) {
        application_.Guard([this] { Try(); });
    }
}

void TSaveRetry::Abandon() {
    if (Running()) {
        End();
    }
}

void TSaveRetry::End() {
    attempt_ = nullptr;
    // The caller's end goes first: a refused transaction rolls back before the box shows.
    if (end_) {
        // Emptied before the call, so end_ runs once.
        std::exchange(end_, nullptr)();
    }
    if (waiting_) {
        waiting_ = false;
        setTakesInput_(true);
    }
}
