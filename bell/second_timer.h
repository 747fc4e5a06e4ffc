#pragma once

#include <QObject>
#include <QTimer>

class TClock;

// Fires once every wall-clock second, a few milliseconds after the second begins. A plain
// 1000 ms timer drifts across second boundaries and then skips whole seconds; this one is
// re-armed at every tick on the clock itself, so a set clock simply re-arms on the new time.
class TSecondTimer : public QObject {
    Q_OBJECT

  public:
    static constexpr int kPhaseMs = 5;

    explicit TSecondTimer(const TClock& clock, QObject* parent = nullptr);

    // Milliseconds from a moment to kPhaseMs after the next whole second.
    static int DelayToNextSecond(int millisecondOfSecond);

  signals:
    void Timer();

  private:
    void Arm();
    void Fire();

    const TClock& clock_;
    QTimer timer_;
};
