#include "bell_rules.h"

uint8_t PortCodeForText(const QString& text) {
    if (text == QLatin1String("$3BC")) {
        return 0x10;
    }
    if (text == QLatin1String("$378")) {
        return 0x20;
    }
    return 0x30;
}

QString StopText(const QString& current) {
    constexpr qsizetype kSeventh = 6;
    QString stop = current;
    if (stop.size() > kSeventh) {
        stop[kSeventh] = u'1';
    } else if (!stop.isEmpty()) {
        stop.back() = u'1';
    }
    return stop;
}

const char* PortLabel(uint8_t code) {
    for (const BellPort& port : kBellPorts) {
        if (port.code == code) {
            return port.label;
        }
    }
    return kBellPorts.back().label;
}
