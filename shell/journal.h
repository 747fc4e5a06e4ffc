#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <thread>

#include "journal_file.h"

class TClock;

// The journal of the bell's events. Recording only stamps the event and queues its line, so
// no tick ever waits on the disk: a worker thread writes the queue out every flush period.
// A write that fails keeps its lines queued for the next period and is reported once, until
// a write succeeds again. The queue is bounded: what it cannot hold is counted in a line of
// its own, where it was lost.
class TJournal : public QObject {
    Q_OBJECT

  public:
    struct Limits {
        qint64 rotateBytes = TJournalFile::kRotateBytes;
        int keepFiles = TJournalFile::kKeepFiles;
        qsizetype queuedLines = 20'000;
        int flushMs = 1000;
    };
    // How long the end waits for the worker's last write before it leaves it behind.
    static constexpr int kEndWaitMs = 2000;

    TJournal(const QString& path, const TClock& clock, Limits limits, QObject* parent = nullptr);
    TJournal(const QString& path, const TClock& clock, QObject* parent = nullptr)
        : TJournal(path, clock, Limits{}, parent) {}
    // Writes out what is queued, then stops the worker; a worker held up by a disk that hangs
    // is left to finish by itself.
    ~TJournal() override;

    const TJournalFile& File() const;

    // Runs on this object's thread with the text of a failed write, once per run of failures.
    void SetFailureReport(std::function<void(const QString&)> report) {
        report_ = std::move(report);
    }

    void RingOn(int slot, const QString& timetable, const QString& port, int lateSeconds);
    void RingOff(const QString& port);
    void ManualOn(const QString& port);
    void ManualOff(const QString& port);
    void Error(const QString& text);
    void Started();
    void Ended();
    void Saved(const QString& timetable);

    // Waits, up to waitMs, until what was queued before the call has been written or has
    // failed to be. False when it has not come back by then (a disk that hangs).
    bool Flush(int waitMs = kEndWaitMs);
    qint64 Lost() const;

  private:
    // What the worker shares with this object; the worker keeps it alive as long as it runs.
    struct Shared;

    void Record(const QString& kind, QStringList columns, bool always = false);
    void TakeFailure();
    static void Run(const std::shared_ptr<Shared>& shared);

    const TClock& clock_;
    const Limits limits_;
    std::shared_ptr<Shared> shared_;
    std::function<void(const QString&)> report_;
    std::thread worker_;
};
