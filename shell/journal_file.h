#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

#include "journal_line.h"

// The journal's files in one folder: the current one, and the older ones renamed to
// name.1.tsv (the newest) ... name.11.tsv as each reaches its size.
class TJournalFile {
  public:
    static constexpr qint64 kRotateBytes = qint64{1024} * 1024;
    static constexpr int kKeepFiles = 12;

    explicit TJournalFile(QString path, qint64 rotateBytes = kRotateBytes,
                          int keepFiles = kKeepFiles);

    const QString& Path() const { return path_; }
    // The file that holds the older lines: 0 is the current one, keepFiles - 1 the oldest.
    QString PathOf(int age) const;

    // Appends whole lines, starting a new file before one would outgrow its size. A write
    // that fails is cut back to the lines before it, so no file ends in half a line; the
    // lines not written are left in `lines`. Returns the error text, empty on success.
    QString Append(QList<QByteArray>& lines);

    // Every entry of every kept file, oldest first.
    std::vector<TJournalEntry> ReadAll() const { return ReadSince(QDate()); }
    // The same from the files that may hold entries of `since` or later: the older files
    // are not read.
    std::vector<TJournalEntry> ReadSince(const QDate& since) const;

  private:
    QString Rotate();
    QString Write(const QByteArray& chunk, qint64 sizeBefore);

    QString path_;
    qint64 rotateBytes_;
    int keepFiles_;
};
