/*
 * Shows the data registers of the LPT ports as one row each: eight bits and a lamp for the bell
 * line. The constructor builds the rows from kLptPorts, and ShowDataRegister then finds a row by
 * its base address.
 */
#include "port_monitor.h"

#include <QGridLayout>
#include <QLabel>
#include <iterator>

#include "bell_rules.h"
#include "lpt_constants.h"

namespace {

QString LampStyle(bool lit) {
    return lit ? QStringLiteral("background:#f2c200; border:1px solid #806000; border-radius:9px;")
               : QStringLiteral("background:#505050; border:1px solid #202020; border-radius:9px;");
}

}  // namespace

TPortMonitor::TPortMonitor(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("PortMonitor"));
    setWindowTitle(QStringLiteral("Порты LPT (симулятор)"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Порт"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("D7 … D0"), this), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Звонок (D2)"), this), 0, 2);
    for (size_t i = 0; i < std::size(kLptPorts); ++i) {
        const int row = static_cast<int>(i) + 1;
        grid->addWidget(new QLabel(QString::fromLatin1(kLptPorts[i].Label), this), row, 0);
        auto* bits = new QLabel(this);
        bits->setObjectName(QStringLiteral("Bits%1").arg(kLptPorts[i].Label));
        bits->setFont(QFont(QStringLiteral("Liberation Mono"), 11));
        grid->addWidget(bits, row, 1);
        auto* lamp = new QLabel(this);
        lamp->setObjectName(QStringLiteral("Lamp%1").arg(kLptPorts[i].Label));
        lamp->setFixedSize(18, 18);
        grid->addWidget(lamp, row, 2);
        rows_.at(i) = Row{kLptPorts[i].Base, bits, lamp};
        // The row must be in rows_ first, as it is found there by base; this call gives it its
        // all-zero start. Rows not built yet have base 0 and are skipped, so their null labels are
        // not touched.
        ShowDataRegister(kLptPorts[i].Base, 0);
    }
}

void TPortMonitor::ShowDataRegister(uint16_t base, uint8_t value) {
    for (Row& row : rows_) {
        if (row.base != base) {
            continue;
        }
        // Eight binary digits, D7 on the left: 5 shows as 00000101.
        row.bits->setText(QStringLiteral("%1").arg(value, 8, 2, QLatin1Char('0')));
        const bool lit = (value & kBellLineMask) != 0;
        row.lamp->setStyleSheet(LampStyle(lit));
        row.lamp->setProperty("lit", lit);
    }
}
