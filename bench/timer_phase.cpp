// Runs the bell timer beside a plain 1000 ms QTimer and reports, for each, where in the
// wall-clock second its ticks land (median, p99, max) and how many seconds it skipped or
// hit twice. Usage: bench_timer_phase [seconds, default 120]
#include <QCoreApplication>
#include <QDateTime>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <set>
#include <vector>

#include "second_timer.h"
#include "system_clock.h"

namespace {

struct Record {
    const char* name;
    std::vector<int> phases;
    std::vector<qint64> seconds;

    void Tick() {
        const qint64 ms = QDateTime::currentMSecsSinceEpoch();
        phases.push_back(static_cast<int>(ms % 1000));
        seconds.push_back(ms / 1000);
    }

    void Print(qint64 firstSecond, qint64 lastSecond) const {
        std::vector<int> sorted = phases;
        std::sort(sorted.begin(), sorted.end());
        const auto at = [&](double q) {
            return sorted.empty() ? -1 : sorted[static_cast<size_t>(q * (sorted.size() - 1))];
        };
        std::set<qint64> seen;
        int doubled = 0;
        for (qint64 s : seconds) {
            if (!seen.insert(s).second) {
                ++doubled;
            }
        }
        int skipped = 0;
        for (qint64 s = firstSecond; s <= lastSecond; ++s) {
            skipped += seen.count(s) == 0 ? 1 : 0;
        }
        std::printf(
            "%-22s ticks %6zu  phase ms: median %3d  p99 %3d  max %3d  skipped %d  doubled %d\n",
            name, phases.size(), at(0.5), at(0.99), sorted.empty() ? -1 : sorted.back(), skipped,
            doubled);
    }
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const int duration = argc > 1 ? std::max(3, std::atoi(argv[1])) : 120;

    TSystemClock clock;
    Record bell{"re-armed bell timer", {}, {}};
    Record plain{"plain 1000 ms QTimer", {}, {}};

    TSecondTimer second(clock);
    QObject::connect(&second, &TSecondTimer::Timer, [&bell] { bell.Tick(); });
    QTimer naive;
    naive.setTimerType(Qt::PreciseTimer);
    naive.setInterval(1000);
    QObject::connect(&naive, &QTimer::timeout, [&plain] { plain.Tick(); });
    naive.start();

    const qint64 start = QDateTime::currentMSecsSinceEpoch() / 1000;
    QTimer::singleShot(duration * 1000 + 500, &application, &QCoreApplication::quit);
    QCoreApplication::exec();
    // Only whole seconds that both timers had the chance to hit count.
    const qint64 first = start + 2;
    const qint64 last = start + duration - 1;
    std::printf("run of %d s\n", duration);
    bell.Print(first, last);
    plain.Print(first, last);
    return 0;
}
