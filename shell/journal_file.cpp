#include "journal_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <iterator>
#include <utility>

TJournalFile::TJournalFile(QString path, qint64 rotateBytes, int keepFiles)
    : path_(std::move(path)), rotateBytes_(rotateBytes), keepFiles_(keepFiles) {}

QString TJournalFile::PathOf(int age) const {
    if (age == 0) {
        return path_;
    }
    const QFileInfo info(path_);
    return info.dir().filePath(
        QStringLiteral("%1.%2.%3").arg(info.completeBaseName()).arg(age).arg(info.suffix()));
}

QString TJournalFile::Rotate() {
    QFile::remove(PathOf(keepFiles_ - 1));
    for (int age = keepFiles_ - 2; age >= 0; --age) {
        if (QFile::exists(PathOf(age)) && !QFile::rename(PathOf(age), PathOf(age + 1))) {
            return QStringLiteral("не удаётся переименовать %1").arg(PathOf(age));
        }
    }
    return {};
}

QString TJournalFile::Write(const QByteArray& chunk, qint64 sizeBefore) {
    QFile file(path_);
    // A device in the file's place (a link to one) takes no seek to its end.
    const QFileInfo info(path_);
    const bool regular = !info.exists() || info.isFile();
    if (!file.open(regular ? QIODevice::WriteOnly | QIODevice::Append : QIODevice::WriteOnly)) {
        return file.errorString();
    }
    const QByteArray data = sizeBefore == 0 ? JournalHeader() + chunk : chunk;
    if (file.write(data) != data.size() || !file.flush()) {
        QString error = file.errorString();
        if (regular) {
            file.resize(sizeBefore);
        }
        return error;
    }
    return {};
}

QString TJournalFile::Append(QList<QByteArray>& lines) {
    while (!lines.isEmpty()) {
        qint64 size = QFileInfo(path_).size();
        if (size > 0 && size + lines.front().size() > rotateBytes_) {
            if (QString error = Rotate(); !error.isEmpty()) {
                return error;
            }
            size = 0;
        }
        // As many lines as fit in what is left of this file, one at least.
        QByteArray chunk;
        qsizetype taken = 0;
        qint64 room = rotateBytes_ - size - (size == 0 ? JournalHeader().size() : 0);
        while (taken < lines.size() &&
               (taken == 0 || chunk.size() + lines.at(taken).size() <= room)) {
            chunk += lines.at(taken);
            ++taken;
        }
        if (QString error = Write(chunk, size); !error.isEmpty()) {
            return error;
        }
        lines.remove(0, taken);
    }
    return {};
}

std::vector<TJournalEntry> TJournalFile::ReadSince(const QDate& since) const {
    // Newest file first; a file that begins before `since` is the last one needed.
    std::vector<std::vector<TJournalEntry>> files;
    for (int age = 0; age < keepFiles_; ++age) {
        QFile file(PathOf(age));
        if (!file.open(QIODevice::ReadOnly)) {
            continue;
        }
        std::vector<TJournalEntry>& entries = files.emplace_back();
        const QStringList lines =
            QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
        for (const QString& line : lines) {
            if (auto entry = ParseJournalLine(line)) {
                entries.push_back(std::move(*entry));
            }
        }
        if (since.isValid() && !entries.empty() && entries.front().at.date() < since) {
            break;
        }
    }
    std::vector<TJournalEntry> all;
    for (auto file = files.rbegin(); file != files.rend(); ++file) {
        std::move(file->begin(), file->end(), std::back_inserter(all));
    }
    return all;
}
