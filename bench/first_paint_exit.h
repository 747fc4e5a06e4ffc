#pragma once

#include <QObject>

class QWidget;

// Ends the process once the window has painted for the first time, after printing how long
// that took from the launch time in ZVONAR_BENCH_T0 (nanoseconds since the epoch, as
// `date +%s%N` gives it) and the window's size.
class TFirstPaintExit : public QObject {
    Q_OBJECT

  public:
    explicit TFirstPaintExit(QWidget& window);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Report();
    QWidget& window_;
    bool painted_ = false;
};
