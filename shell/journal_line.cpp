#include "journal_line.h"

#include <algorithm>

namespace {

const QString kMomentFormat = QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz");

QString Cell(QString text) {
    // A tab or a line break inside a text would shift or split the spreadsheet's row.
    for (QChar& c : text) {
        if (c == u'\t' || c == u'\n' || c == u'\r') {
            c = u' ';
        }
    }
    return text;
}

// The moment as JournalLine writes it, read by position: the window reads a hundred thousand
// lines at a time, and a parse by format costs many times more.
QDateTime ParseMoment(QStringView text) {
    static constexpr qsizetype kLength = 23;  // 2026-12-24T08:30:00.007
    static constexpr char kShape[] = "0000-00-00T00:00:00.000";
    if (text.size() != kLength) {
        return {};
    }
    for (qsizetype i = 0; i < kLength; ++i) {
        const bool digit = kShape[i] == '0';
        if (digit ? !text[i].isDigit() : text[i] != QLatin1Char(kShape[i])) {
            return {};
        }
    }
    const auto number = [&](qsizetype from, qsizetype length) {
        int value = 0;
        for (qsizetype i = from; i < from + length; ++i) {
            value = value * 10 + text[i].digitValue();
        }
        return value;
    };
    const QDate date(number(0, 4), number(5, 2), number(8, 2));
    const QTime time(number(11, 2), number(14, 2), number(17, 2), number(20, 3));
    if (!date.isValid() || !time.isValid()) {
        return {};
    }
    return QDateTime(date, time);
}

}  // namespace

QByteArray JournalHeader() {
    return QStringLiteral("Время\tСобытие\tСлот\tРасписание\tПорт\tОпоздание, с\tТекст\n").toUtf8();
}

QByteArray JournalLine(const TJournalEntry& entry) {
    QStringList cells{entry.at.toString(kMomentFormat), Cell(entry.kind)};
    for (int i = 0; i < TJournalEntry::kColumns; ++i) {
        cells << Cell(entry.columns.value(i));
    }
    return (cells.join(u'\t') + u'\n').toUtf8();
}

std::optional<TJournalEntry> ParseJournalLine(const QString& line) {
    QStringList cells = line.split(u'\t');
    if (cells.size() < 2) {
        return std::nullopt;
    }
    TJournalEntry entry;
    entry.at = ParseMoment(cells.at(0));
    if (!entry.at.isValid()) {
        return std::nullopt;
    }
    entry.kind = cells.at(1);
    entry.columns = cells.mid(2);
    while (entry.columns.size() < TJournalEntry::kColumns) {
        entry.columns << QString();
    }
    return entry;
}

std::vector<TJournalEntry> NewestFirst(const std::vector<TJournalEntry>& entries, const QDate& from,
                                       const QDate& to) {
    std::vector<TJournalEntry> rows;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        const QDate day = it->at.date();
        if (day >= from && day <= to) {
            rows.push_back(*it);
        }
    }
    // A clock set back writes older moments after newer ones.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const TJournalEntry& a, const TJournalEntry& b) { return a.at > b.at; });
    return rows;
}
