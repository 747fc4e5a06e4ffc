#include "journal.h"

#include <QDir>
#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "clock.h"

struct TJournal::Shared {
    Shared(const QString& path, const Limits& limits)
        : limits(limits), file(path, limits.rotateBytes, limits.keepFiles) {}

    const Limits limits;
    TJournalFile file;

    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable passed;
    QList<QByteArray> queue;
    qsizetype inFlight = 0;
    qint64 lostTotal = 0;
    qint64 lostHere = 0;
    bool lastIsLost = false;
    quint64 requested = 0;
    quint64 served = 0;
    bool failing = false;
    // The error of a run of failures, until it is reported.
    QString failure;
    bool stopping = false;
    bool finished = false;
};

TJournal::TJournal(const QString& path, const TClock& clock, Limits limits, QObject* parent)
    : QObject(parent),
      clock_(clock),
      limits_(limits),
      shared_(std::make_shared<Shared>(path, limits)) {
    // The worker holds its own share, so that one held up by the disk outlives this object.
    worker_ = std::thread([shared = shared_] { Run(shared); });
    auto* poll = new QTimer(this);
    connect(poll, &QTimer::timeout, this, &TJournal::TakeFailure);
    poll->start(limits.flushMs);
}

TJournal::~TJournal() {
    std::unique_lock lock(shared_->mutex);
    shared_->stopping = true;
    shared_->wake.notify_one();
    const bool finished = shared_->passed.wait_for(lock, std::chrono::milliseconds(kEndWaitMs),
                                                   [this] { return shared_->finished; });
    lock.unlock();
    if (finished) {
        worker_.join();
    } else {
        worker_.detach();
    }
}

const TJournalFile& TJournal::File() const {
    return shared_->file;
}

void TJournal::Record(const QString& kind, QStringList columns, bool always) {
    const QDateTime now = clock_.Now();
    Shared& s = *shared_;
    const std::lock_guard lock(s.mutex);
    if (!always && s.queue.size() + s.inFlight >= limits_.queuedLines) {
        // One line at the place of the loss counts what was lost there.
        ++s.lostTotal;
        s.lostHere = s.lastIsLost ? s.lostHere + 1 : 1;
        QStringList count(TJournalEntry::kColumns);
        count[TJournalEntry::kText] = QString::number(s.lostHere);
        const QByteArray line = JournalLine({now, journal_kind::kLost, count});
        if (s.lastIsLost) {
            s.queue.back() = line;
        } else {
            s.queue << line;
        }
        s.lastIsLost = true;
        return;
    }
    columns.resize(TJournalEntry::kColumns);
    s.queue << JournalLine({now, kind, columns});
    s.lastIsLost = false;
}

void TJournal::RingOn(int slot, const QString& timetable, const QString& port, int lateSeconds) {
    Record(journal_kind::kRingOn, {QString::number(slot), timetable, port,
                                   lateSeconds > 0 ? QString::number(lateSeconds) : QString()});
}

void TJournal::RingOff(const QString& port) {
    Record(journal_kind::kRingOff, {QString(), QString(), port});
}

void TJournal::ManualOn(const QString& port) {
    Record(journal_kind::kManualOn, {QString(), QString(), port});
}

void TJournal::ManualOff(const QString& port) {
    Record(journal_kind::kManualOff, {QString(), QString(), port});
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
    std::unique_lock lock(shared_->mutex);
    const quint64 request = ++shared_->requested;
    shared_->wake.notify_one();
    const bool served = shared_->passed.wait_for(lock, std::chrono::milliseconds(waitMs),
                                                 [&] { return shared_->served >= request; });
    lock.unlock();
    TakeFailure();
    return served;
}

qint64 TJournal::Lost() const {
    const std::lock_guard lock(shared_->mutex);
    return shared_->lostTotal;
}

void TJournal::TakeFailure() {
    QString error;
    {
        const std::lock_guard lock(shared_->mutex);
        error.swap(shared_->failure);
    }
    if (!error.isEmpty() && report_) {
        report_(QStringLiteral("Журнал звонков не записывается в %1: %2. Звонки идут дальше")
                    .arg(QDir::toNativeSeparators(shared_->file.Path()), error));
    }
}

void TJournal::Run(const std::shared_ptr<Shared>& shared) {
    Shared& s = *shared;
    std::unique_lock lock(s.mutex);
    for (;;) {
        s.wake.wait_for(lock, std::chrono::milliseconds(s.limits.flushMs),
                        [&] { return s.stopping || s.requested > s.served; });
        const quint64 serving = s.requested;
        const bool last = s.stopping;
        QList<QByteArray> lines;
        lines.swap(s.queue);
        s.lastIsLost = false;
        s.inFlight = lines.size();
        lock.unlock();
        const QString error = lines.isEmpty() ? QString() : s.file.Append(lines);
        lock.lock();
        s.inFlight = 0;
        // What was not written goes back before what came meanwhile, in order.
        if (!lines.isEmpty()) {
            lines << s.queue;
            s.queue.swap(lines);
        }
        if (error.isEmpty()) {
            s.failing = false;
        } else if (!s.failing) {
            s.failing = true;
            s.failure = error;
        }
        s.served = serving;
        s.finished = last;
        s.passed.notify_all();
        if (last) {
            return;
        }
    }
}
