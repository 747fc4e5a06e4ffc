/*
 * Maps port texts to codes and back through kLptPorts, and derives from a time text the text that
 * ends a ring.
 */
#include "bell_rules.h"

#include "lpt_constants.h"

uint8_t PortCodeForText(const QString& text) {
    for (const LptPort& port : kLptPorts) {
        if (text == QLatin1String(port.Label)) {
            return port.Code;
        }
    }
    return kLptPort278;
}

QString StopText(const QString& current) {
    constexpr qsizetype kSeventh = 6;
    // "12:30:00" gives "12:30:10"; the shorter "123000" gives "123001". An empty text stays empty.
    QString stop = current;
    if (stop.size() > kSeventh) {
        stop[kSeventh] = u'1';
    } else if (!stop.isEmpty()) {
        stop.back() = u'1';
    }
    return stop;
}

const char* PortLabel(uint8_t code) {
    for (const LptPort& port : kLptPorts) {
        if (port.Code == code) {
            return port.Label;
        }
    }
    return kLptPorts[2].Label;
}
