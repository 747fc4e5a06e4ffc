#include "start_banner.h"

#include <array>

QString WeekdayName(const QDate& date) {
    static const std::array<QString, 7> names = {
        QStringLiteral("Понедельник"), QStringLiteral("Вторник"), QStringLiteral("Среда"),
        QStringLiteral("Четверг"),     QStringLiteral("Пятница"), QStringLiteral("Суббота"),
        QStringLiteral("Воскресенье"),
    };
    return names.at(static_cast<size_t>(date.dayOfWeek() - 1));
}

QString StartBanner(const QDate& date, const QString& shortDateText) {
    return QStringLiteral("Программа запущена: ") + WeekdayName(date) + QStringLiteral(", ") +
           shortDateText + QStringLiteral(" г.");
}
