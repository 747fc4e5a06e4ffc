#include "second_timer.h"

#include "clock.h"

TSecondTimer::TSecondTimer(const TClock& clock, QObject* parent) : QObject(parent), clock_(clock) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &TSecondTimer::Fire);
    Arm();
}

int TSecondTimer::DelayToNextSecond(int millisecondOfSecond) {
    return 1000 - millisecondOfSecond + kPhaseMs;
}

void TSecondTimer::Arm() {
    timer_.start(DelayToNextSecond(clock_.Now().time().msec()));
}

void TSecondTimer::Fire() {
    // Re-armed before the tick runs, so a tick that throws or opens a box cannot stop it.
    Arm();
    emit Timer();
}
