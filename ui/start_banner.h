#pragma once

#include <QDate>
#include <QString>

// The weekday's name as the banner writes it.
QString WeekdayName(const QDate& date);

// "Программа запущена: <weekday>, <date text> г." - both parts from the one date.
QString StartBanner(const QDate& date, const QString& shortDateText);
