#include "journal.h"

#include <QDir>
#include <chrono>

#include "clock.h"

TJournal::TJournal(const QString& path, const TClock& clock, Limits limits, QObject* parent)
    : QObject(parent),
      clock_(clock),
      limits_(limits),
      file_(path, limits.rotateBytes, limits.keepFiles),
      worker_([this] { Run(); }) {}

TJournal::~TJournal() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    worker_.join();
}

void TJournal::Record(const QString& kind, QStringList columns, bool always) {
    const QDateTime now = clock_.Now();
    const std::lock_guard lock(mutex_);
    if (!always && queue_.size() + inFlight_ >= limits_.queuedLines) {
        // One line at the place of the loss counts what was lost there.
        ++lostTotal_;
        lostHere_ = lastIsLost_ ? lostHere_ + 1 : 1;
        QStringList count(TJournalEntry::kColumns);
        count[TJournalEntry::kText] = QString::number(lostHere_);
        const QByteArray line = JournalLine({now, journal_kind::kLost, count});
        if (lastIsLost_) {
            queue_.back() = line;
        } else {
            queue_ << line;
        }
        lastIsLost_ = true;
        return;
    }
    columns.resize(TJournalEntry::kColumns);
    queue_ << JournalLine({now, kind, columns});
    lastIsLost_ = false;
}

void TJournal::RingOn(int slot, const QString& timetable, const QString& port, int lateSeconds) {
    Record(journal_kind::kRingOn, {QString::number(slot), timetable, port,
                                   lateSeconds > 0 ? QString::number(lateSeconds) : QString()});
}

void TJournal::RingOff(const QString& port) {
    Record(journal_kind::kRingOff, {QString(), QString(), port});
}

void TJournal::Error(const QString& text) {
    Record(journal_kind::kError, {QString(), QString(), QString(), QString(), text});
}

void TJournal::Started() {
    Record(journal_kind::kStart, {});
}

void TJournal::Ended() {
    // The end line is never lost.
    Record(journal_kind::kEnd, {}, true);
}

void TJournal::Saved(const QString& timetable) {
    Record(journal_kind::kSaved, {QString(), timetable});
}

bool TJournal::Flush(int waitMs) {
    std::unique_lock lock(mutex_);
    const quint64 request = ++requested_;
    wake_.notify_one();
    return passed_.wait_for(lock, std::chrono::milliseconds(waitMs),
                            [&] { return served_ >= request; });
}

qint64 TJournal::Lost() const {
    const std::lock_guard lock(mutex_);
    return lostTotal_;
}

void TJournal::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait_for(lock, std::chrono::milliseconds(limits_.flushMs),
                       [&] { return stopping_ || requested_ > served_; });
        const quint64 serving = requested_;
        const bool last = stopping_;
        QList<QByteArray> lines;
        lines.swap(queue_);
        lastIsLost_ = false;
        inFlight_ = lines.size();
        lock.unlock();
        const QString error = lines.isEmpty() ? QString() : file_.Append(lines);
        lock.lock();
        inFlight_ = 0;
        // What was not written goes back before what came meanwhile, in order.
        if (!lines.isEmpty()) {
            lines << queue_;
            queue_.swap(lines);
        }
        if (error.isEmpty()) {
            failing_ = false;
        } else if (!failing_) {
            failing_ = true;
            QMetaObject::invokeMethod(
                this, [this, error] { ReportFailure(error); }, Qt::QueuedConnection);
        }
        served_ = serving;
        passed_.notify_all();
        if (last) {
            return;
        }
    }
}

void TJournal::ReportFailure(const QString& error) {
    if (report_) {
        report_(QStringLiteral("Журнал звонков не записывается в %1: %2. Звонки идут дальше")
                    .arg(QDir::toNativeSeparators(file_.Path()), error));
    }
}
