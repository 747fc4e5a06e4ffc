#pragma once

#include <QObject>
#include <QString>
#include <map>

#include "clock_progress.h"

class TApplication;

// Shows the errors of the bell timer's ticks without stopping the ticks: the box is opened
// outside the tick, at most one is open at a time, ticks go on while it is open, and the
// same error comes back no sooner than a minute after its box was closed, by the
// application's clock moving forward (a clock set back does not bring it early), also when
// other errors were shown meanwhile. What is not shown is counted.
class TTickErrorReporter : public QObject {
    Q_OBJECT

  public:
    static constexpr qint64 kRepeatAfterMs = 60'000;

    explicit TTickErrorReporter(TApplication& application, QObject* parent = nullptr);

    void Report(const QString& message);

    bool BoxOpen() const { return boxOpen_; }
    long long Suppressed() const { return suppressed_; }

  private:
    void ShowQueued();
    bool RepeatTooSoon(const QString& message, qint64 now) const;

    TApplication& application_;
    bool boxOpen_ = false;
    bool queued_ = false;
    QString pending_;
    TClockProgress progress_;
    // When each error's box last closed, for a minute after.
    std::map<QString, qint64> closedAtMs_;
    long long suppressed_ = 0;
};
