#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// One event of the journal: its moment, its kind and the columns after them (slot,
// timetable, port, late seconds, text), any of them empty.
struct TJournalEntry {
    enum Column { kSlot, kTimetable, kPort, kLate, kText, kColumns };

    QDateTime at;
    QString kind;
    QStringList columns;

    QString Column(enum Column column) const { return columns.value(column); }
};

namespace journal_kind {
inline const QString kRingOn = QStringLiteral("звонок");
inline const QString kRingOff = QStringLiteral("конец звонка");
inline const QString kManualOn = QStringLiteral("ручной звонок");
inline const QString kManualOff = QStringLiteral("конец ручного звонка");
inline const QString kError = QStringLiteral("ошибка");
inline const QString kStart = QStringLiteral("запуск");
inline const QString kEnd = QStringLiteral("выход");
inline const QString kSaved = QStringLiteral("записано");
inline const QString kLost = QStringLiteral("потеряно");
}  // namespace journal_kind

// The first line of every journal file, so that a spreadsheet names its columns.
QByteArray JournalHeader();
// A tab-separated UTF-8 line with its end: the moment as 2026-12-24T08:30:00.007, the kind,
// then the columns, each with its tabs and line breaks turned to blanks.
QByteArray JournalLine(const TJournalEntry& entry);
// The entry of a line JournalLine made; nothing for the header or a line cut short.
std::optional<TJournalEntry> ParseJournalLine(const QString& line);
// The entries from `from` to `to`, both days included, newest first; entries of one moment
// keep their order reversed, as they were written.
std::vector<TJournalEntry> NewestFirst(const std::vector<TJournalEntry>& entries, const QDate& from,
                                       const QDate& to);
