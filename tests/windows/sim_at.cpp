// zvonar-sim-at H:MM:SS: the simulator on a clock that starts at the given time of day and
// runs at the wall clock's pace. Wine has no faked clock; this is the test's own.
#include <QDateTime>
#include <cstdio>

#include "clock.h"
#include "simulator.h"

namespace {

class TShiftedClock : public TClock {
  public:
    explicit TShiftedClock(const QTime& start)
        : offset_(QDateTime::currentDateTime().msecsTo(QDateTime(QDate::currentDate(), start))) {}
    QDateTime Now() const override { return QDateTime::currentDateTime().addMSecs(offset_); }

  private:
    qint64 offset_;
};

}  // namespace

int main(int argc, char** argv) {
    const QTime start =
        argc == 2 ? QTime::fromString(QString::fromLatin1(argv[1]), QStringLiteral("H:mm:ss"))
                  : QTime();
    if (!start.isValid()) {
        std::fprintf(stderr, "usage: zvonar-sim-at H:MM:SS\n");
        return 2;
    }
    const TShiftedClock clock(start);
    return RunSimulator(1, argv, clock);
}
