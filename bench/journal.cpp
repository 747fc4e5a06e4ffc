// What recording one event costs the window's thread (stamp, format, queue), with the worker
// writing the queue out beside it; the worker's append; and the window's read of every file.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "journal.h"
#include "system_clock.h"

namespace {

void BM_RecordRing(benchmark::State& state) {
    QTemporaryDir dir;
    const TSystemClock clock;
    TJournal journal(dir.filePath(QStringLiteral("zvonar-journal.tsv")), clock);
    int n = 0;
    for (auto _ : state) {
        journal.RingOn(1, QStringLiteral("Основное"), QStringLiteral("$378"), 0);
        // Written out well before the queue is full, so that nothing is lost.
        if (++n % 5000 == 0) {
            state.PauseTiming();
            journal.Flush();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_RecordRing);

// A ring's line as the journal writes it.
QByteArray RingLine() {
    return JournalLine({QDateTime::currentDateTime(),
                        journal_kind::kRingOn,
                        {"1", QStringLiteral("Основное"), "$378", "", ""}});
}

void BM_AppendBatch(benchmark::State& state) {
    QTemporaryDir dir;
    TJournalFile file(dir.filePath(QStringLiteral("zvonar-journal.tsv")));
    const QByteArray line = RingLine();
    for (auto _ : state) {
        QList<QByteArray> lines(static_cast<qsizetype>(state.range(0)), line);
        benchmark::DoNotOptimize(file.Append(lines));
    }
}
BENCHMARK(BM_AppendBatch)->Arg(1)->Arg(100);

// What the journal window reads when it opens: all twelve files full.
void BM_ReadAllFull(benchmark::State& state) {
    QTemporaryDir dir;
    TJournalFile file(dir.filePath(QStringLiteral("zvonar-journal.tsv")));
    const QByteArray line = RingLine();
    const qsizetype perFile = TJournalFile::kRotateBytes / line.size();
    for (int i = 0; i < TJournalFile::kKeepFiles; ++i) {
        QList<QByteArray> lines(perFile, line);
        file.Append(lines);
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(file.ReadAll());
    }
}
BENCHMARK(BM_ReadAllFull)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
