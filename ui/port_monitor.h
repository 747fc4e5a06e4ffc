#pragma once

#include <QWidget>
#include <array>
#include <cstdint>

class QLabel;

// The simulator's view of the three ports: each data register's bits and a lamp that is lit
// while the bell line is set.
class TPortMonitor : public QWidget {
    Q_OBJECT

  public:
    explicit TPortMonitor(QWidget* parent = nullptr);

    // A data register changed; base is 0x3BC, 0x378 or 0x278.
    void ShowDataRegister(uint16_t base, uint8_t value);

  private:
    struct Row {
        uint16_t base;
        QLabel* bits;
        QLabel* lamp;
    };
    std::array<Row, 3> rows_{};
};
