/*
 * Checks the journal of rings from the text of one row up to the window that shows it. The first
 * tests turn entries into tab-separated lines and back, append them until files rotate, and read
 * the kept files again. The JournalTest cases drive the queue and its background writer over a
 * clock set by the test, with a folder that is missing, present or hung. The last two run the
 * whole program and compare its journal and grid with what was done. A test reading the file must
 * flush or end the journal first.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#include "journal.h"
#include "journal_file.h"
#include "journal_line.h"
#include "journal_window.h"
#include "schedule_editor.h"
#include "ui_test_support.h"

namespace {

const QDateTime kMoment(QDate(2026, 12, 24), QTime(8, 30, 0, 7));

QString Path(const TWorkingFolder& folder) {
    return folder.Path(QStringLiteral("zvonar-journal.tsv"));
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each case runs both ways: the entry must give exactly these bytes, and the bytes must parse
// back. The text column is not compared on the way back, because its tabs and line breaks have
// become spaces; a carriage return with a line feed gives two.
TEST(JournalLineTest, LinesAreTabSeparatedAndReadBack) {
    struct Case {
        TJournalEntry entry;
        QByteArray line;
    };
    const Case cases[] = {
        {{kMoment, journal_kind::kRingOn, {"1", "Основное", "$378", "3", ""}},
         "2026-12-24T08:30:00.007\tзвонок\t1\tОсновное\t$378\t3\t\n"},
        // A text's own tabs and line breaks would split the row.
        {{kMoment, journal_kind::kError, {"", "", "", "", "Нет\tфайла\r\nBaza.db"}},
         "2026-12-24T08:30:00.007\tошибка\t\t\t\t\tНет файла  Baza.db\n"},
        // Missing columns are written empty, so every row has the same seven cells.
        {{kMoment.addSecs(3600 * 5), journal_kind::kStart, {}},
         "2026-12-24T13:30:00.007\tзапуск\t\t\t\t\t\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        EXPECT_EQ(JournalLine(c.entry), c.line);
        const auto back = ParseJournalLine(QString::fromUtf8(c.line).chopped(1));
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->at, c.entry.at);
        EXPECT_EQ(back->kind, c.entry.kind);
        EXPECT_EQ(back->Column(TJournalEntry::kSlot), c.entry.Column(TJournalEntry::kSlot));
        EXPECT_EQ(back->Column(TJournalEntry::kPort), c.entry.Column(TJournalEntry::kPort));
    }
    EXPECT_FALSE(ParseJournalLine(QString::fromUtf8(JournalHeader()).chopped(1)));
    EXPECT_FALSE(ParseJournalLine(QStringLiteral("2026-12-24T08:3")));
}

// A row is about 1 KB: 980 filler letters, a number of up to five digits, and 42 bytes of time,
// kind, tabs and line feed. Entry n lies n minutes after kMoment, so the checks below can find a
// lost or repeated row from the times alone.
TEST(JournalFileTest, RotatesAtOneMegabyteKeepingTwelveFiles) {
    QTemporaryDir dir;
    TJournalFile file(dir.filePath(QStringLiteral("zvonar-journal.tsv")));
    // About 13.5 files' worth of numbered lines, appended a second's batch at a time.
    const int count = 14'000;
    QList<QByteArray> batch;
    for (int n = 0; n < count; ++n) {
        TJournalEntry entry{kMoment.addSecs(60 * n), journal_kind::kError, {}};
        entry.columns = {"", "", "", "", QString::number(n) + QString(980, u'x')};
        batch << JournalLine(entry);
        if (batch.size() == 100 || n == count - 1) {
            ASSERT_EQ(file.Append(batch), QString());
            // Append empties the list it has written, and the loop refills the same list. Left
            // full, it would be written twice.
            ASSERT_TRUE(batch.isEmpty());
        }
    }
    // Age 0 is the file being written and may hold little. The older ones were closed because the
    // next row no longer fitted; a row here has at most 1,027 bytes, so they end within 1,100
    // bytes of the limit. A batch is about 100 KB, so rotation has to happen inside a batch too,
    // not just between two calls of Append.
    for (int age = 0; age < TJournalFile::kKeepFiles; ++age) {
        SCOPED_TRACE(age);
        const QByteArray content = ReadFile(file.PathOf(age));
        EXPECT_LE(content.size(), TJournalFile::kRotateBytes);
        EXPECT_GT(content.size(), age == 0 ? 0 : TJournalFile::kRotateBytes - 1100);
        EXPECT_TRUE(content.startsWith(JournalHeader()));
        EXPECT_TRUE(content.endsWith('\n'));
    }
    EXPECT_EQ(file.PathOf(1), dir.filePath(QStringLiteral("zvonar-journal.1.tsv")));
    EXPECT_FALSE(QFile::exists(file.PathOf(TJournalFile::kKeepFiles)));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), TJournalFile::kKeepFiles);

    // The kept files hold the newest lines without a gap, oldest first.
    const std::vector<TJournalEntry> entries = file.ReadAll();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back().at, kMoment.addSecs(60 * (count - 1)));
    for (size_t i = 1; i < entries.size(); ++i) {
        ASSERT_EQ(entries[i - 1].at.secsTo(entries[i].at), 60) << i;
    }

    // The last two days need only the newest files, and get every entry of those days.
    const QDate since = entries.back().at.date().addDays(-1);
    // The last row is 13,999 minutes after the first, at 2027-01-03 01:49, so since is January 2
    // and 1,550 rows lie on or after it. The result begins earlier than since, as the oldest file
    // needed also holds older rows; a caller who wants exact days has to filter.
    const std::vector<TJournalEntry> recent = file.ReadSince(since);
    const auto fromSince =
        std::count_if(entries.begin(), entries.end(),
                      [&](const TJournalEntry& e) { return e.at.date() >= since; });
    EXPECT_LT(recent.size(), entries.size() / 2);
    EXPECT_LT(recent.front().at.date(), since);
    EXPECT_EQ(std::count_if(recent.begin(), recent.end(),
                            [&](const TJournalEntry& e) { return e.at.date() >= since; }),
              fromSince);
    EXPECT_EQ(recent.back().at, entries.back().at);
}

TEST(JournalFileTest, AFailedWriteKeepsItsLines) {
    if (!QFile::exists(QStringLiteral("/dev/full"))) {
        GTEST_SKIP() << "no /dev/full here";
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("j.tsv"));
    // /dev/full can be opened like a file but refuses what is written to it as a full disk would.
    // The link puts it under an ordinary path.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), path));
    TJournalFile file(path);
    QList<QByteArray> lines{JournalLine({kMoment, journal_kind::kStart, {}})};
    EXPECT_NE(file.Append(lines), QString());
    EXPECT_EQ(lines.size(), 1);
}

// A journal whose folder is missing at first cannot write; made later, it gets every line.
class JournalTest : public ::testing::Test {
  protected:
    TJournal::Limits Fast(qsizetype queued = 100) const {
        TJournal::Limits limits;
        limits.flushMs = 20;
        limits.queuedLines = queued;
        return limits;
    }
    QString Path() const { return dir.filePath(QStringLiteral("data/zvonar-journal.tsv")); }
    // Reads through a fresh TJournalFile, so the kinds come from the disk and not from the journal
    // under test. Lines still queued would be missing.
    QStringList Kinds() const {
        QStringList kinds;
        for (const TJournalEntry& e : TJournalFile(Path()).ReadAll()) {
            kinds << e.kind;
        }
        return kinds;
    }

    QTemporaryDir dir;
    TFixedClock clock;
};

// The clock moves on by a second before Flush, yet the first two lines must keep the earlier time:
// the moment is taken at the call, not at the writing. The 0 given to RingOn leaves its cell
// empty, and the tabs stay, so the row keeps its seven cells.
TEST_F(JournalTest, WritesEachEventWithTheClocksMoment) {
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("data")));
    TJournal journal(Path(), clock, Fast());
    clock.now = kMoment;
    journal.Started();
    journal.RingOn(3, QStringLiteral("Основное"), QStringLiteral("$378"), 0);
    clock.now = kMoment.addSecs(1);
    journal.RingOff(QStringLiteral("$378"));
    journal.Saved(QStringLiteral("Основное"));
    journal.Error(QStringLiteral("Ошибка."));
    journal.Ended();
    ASSERT_TRUE(journal.Flush());
    EXPECT_EQ(ReadFile(Path()), JournalHeader() +
                                    "2026-12-24T08:30:00.007\tзапуск\t\t\t\t\t\n"
                                    "2026-12-24T08:30:00.007\tзвонок\t3\tОсновное\t$378\t\t\n"
                                    "2026-12-24T08:30:01.007\tконец звонка\t\t\t$378\t\t\n"
                                    "2026-12-24T08:30:01.007\tзаписано\t\tОсновное\t\t\t\n"
                                    "2026-12-24T08:30:01.007\tошибка\t\t\t\t\tОшибка.\n"
                                    "2026-12-24T08:30:01.007\tвыход\t\t\t\t\t\n");
}

// With room for four lines, the start, the ring, its end and error "a" fill the queue while no
// write succeeds. Errors "b" and "c" find it full and are counted as lost, so the queue keeps its
// oldest lines and turns new ones away.
TEST_F(JournalTest, AFailingDiskIsReportedOnceAndLosesOnlyWhatTheQueueCannotHold) {
    TJournal journal(Path(), clock, Fast(4));
    QStringList reports;
    journal.SetFailureReport([&](const QString& text) { reports << text; });
    journal.Started();
    journal.RingOn(1, QStringLiteral("Основное"), QStringLiteral("$378"), 0);
    // Several flush periods fail in a row.
    QTest::qWait(200);
    journal.RingOff(QStringLiteral("$378"));
    journal.Error(QStringLiteral("a"));
    journal.Error(QStringLiteral("b"));
    journal.Error(QStringLiteral("c"));
    QTest::qWait(100);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports.front().contains(QDir::toNativeSeparators(Path())));
    EXPECT_EQ(journal.Lost(), 2);
    // The end is written whatever the queue holds.

    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("data")));
    // The end is accepted although the queue is full. The four kept lines are written first, then
    // one row whose text is the number lost, 2, and then the end, so a reader sees where the gap
    // is.
    journal.Ended();
    ASSERT_TRUE(journal.Flush());
    EXPECT_EQ(Kinds(),
              (QStringList{journal_kind::kStart, journal_kind::kRingOn, journal_kind::kRingOff,
                           journal_kind::kError, journal_kind::kLost, journal_kind::kEnd}));
    EXPECT_EQ(TJournalFile(Path()).ReadAll().at(4).Column(TJournalEntry::kText),
              QStringLiteral("2"));
    EXPECT_EQ(reports.size(), 1);
}

TEST_F(JournalTest, TheEndWritesWhatIsQueued) {
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("data")));
    {
        TJournal::Limits slow = Fast();
        // A period of a minute does not pass during the test, so the lines can reach the disk only
        // through Ended or the destructor. Kinds() is therefore called after the block.
        slow.flushMs = 60'000;
        TJournal journal(Path(), clock, slow);
        journal.Started();
        journal.Ended();
    }
    EXPECT_EQ(Kinds(), (QStringList{journal_kind::kStart, journal_kind::kEnd}));
}

TEST_F(JournalTest, TheEndDoesNotWaitForADiskThatHangs) {
    // A pipe nobody reads holds the worker's open, as a hung network folder would.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("data")));
    if (QProcess::execute(QStringLiteral("mkfifo"), {Path()}) != 0) {
        GTEST_SKIP() << "no mkfifo here";
    }
    {
        TJournal journal(Path(), clock, Fast());
        journal.Started();
        // Opening a pipe for writing blocks until somebody opens it for reading, so the worker
        // hangs in its first write. Flush must give up after 100 ms and return false, and leaving
        // the block must not wait for the worker either.
        EXPECT_FALSE(journal.Flush(100));
        journal.Ended();
    }
    // The worker left behind still writes every line once the disk answers: the start in the
    // write that hung, the end in the next. One reader, held open across both: a reader
    // that closed between them could take the second write's lines with it.
    QByteArray written;
    const int pipe = open(Path().toLocal8Bit().constData(), O_RDONLY);
    ASSERT_GE(pipe, 0);
    QElapsedTimer waited;
    waited.start();
    // The end's row is the last one due, so its kind is what the loop waits for. A read of 0 bytes
    // means that no writer has the pipe open now, not that the journal is complete.
    while (!written.contains("\tвыход\t") && waited.elapsed() < 10'000) {
        char buffer[4096];
        const auto n = read(pipe, buffer, sizeof buffer);
        if (n > 0) {
            written.append(buffer, static_cast<qsizetype>(n));
        } else {
            QTest::qWait(10);  // no writer just now: the next open of the worker's comes soon
        }
    }
    close(pipe);
    EXPECT_TRUE(written.startsWith(JournalHeader()));
    EXPECT_TRUE(written.contains("\tзапуск\t"));
    EXPECT_TRUE(written.contains("\tвыход\t"));
}

// The first click saves the timetable as it stands and adds the saved row. The second meets the 25
// typed in between, which is refused with a box, and the error row must carry the box's text word
// for word.
TEST(JournalProgramTest, SavesAndErrorBoxesAreJournaled) {
    TWorkingFolder folder;
    Timetable timetable;
    timetable.times.fill("8:00:00");
    WriteDatabase(timetable);
    TProgramFixture program;
    TScheduleEditor& editor = program.form->Editor();
    QTest::mouseClick(editor.Button1(), Qt::LeftButton);
    editor.Edit(1)->setText(QStringLiteral("25"));
    QTest::mouseClick(editor.Button1(), Qt::LeftButton);
    ASSERT_EQ(program.dialogs.boxes.size(), 1u);

    ASSERT_TRUE(program.form->Journal().Flush());
    const std::vector<TJournalEntry> entries = TJournalFile(Path(folder)).ReadAll();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].kind, journal_kind::kStart);
    EXPECT_EQ(entries[1].kind, journal_kind::kSaved);
    EXPECT_EQ(entries[1].Column(TJournalEntry::kTimetable), QStringLiteral("Основное"));
    EXPECT_EQ(entries[2].kind, journal_kind::kError);
    EXPECT_EQ(entries[2].Column(TJournalEntry::kText), program.dialogs.boxes[0].text);
}

// The rows enter the file out of time order: the start of March 5 comes first, then February 20
// and March 3. The window has to sort by moment, since merely reversing the file would put the
// start at the bottom. No Flush is called before the window opens, so it must also show what was
// recorded just now.
TEST(JournalProgramTest, TheWindowShowsTheLastDaysNewestFirstAndOnePickedDay) {
    TWorkingFolder folder;
    WriteDatabase(Timetable{});
    TProgramFixture program;  // starts at 2024-03-05 8:00
    TJournal& journal = program.form->Journal();
    const auto at = [&](int month, int day, const QTime& time) {
        program.clock.now = QDateTime(QDate(2024, month, day), time);
    };
    at(2, 20, QTime(10, 0));
    journal.RingOn(9, QStringLiteral("Основное"), QStringLiteral("$378"), 0);
    at(3, 3, QTime(8, 30));
    journal.RingOn(1, QStringLiteral("Основное"), QStringLiteral("$378"), 0);
    at(3, 3, QTime(8, 30, 1));
    journal.RingOff(QStringLiteral("$378"));
    at(3, 5, QTime(8, 30));
    journal.RingOn(2, QStringLiteral("Основное"), QStringLiteral("$378"), 4);

    // The menu ends with "Расписания и календарь", "Подать звонок", "Журнал звонков", "Закрыть".
    const QList<QAction*> actions = program.Find<QMenu>(QStringLiteral("N1"))->actions();
    ASSERT_GE(actions.size(), 4);
    EXPECT_EQ(actions.at(actions.size() - 4)->objectName(), QStringLiteral("N5"));
    EXPECT_EQ(actions.at(actions.size() - 3)->objectName(), QStringLiteral("N6"));
    QAction* journalCommand = actions.at(actions.size() - 2);
    EXPECT_EQ(journalCommand->text(), QStringLiteral("Журнал звонков"));
    EXPECT_EQ(actions.last()->objectName(), QStringLiteral("N3"));
    journalCommand->trigger();
    auto* window = program.Find<TJournalWindow>(QStringLiteral("JournalWindow"));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    auto* grid = window->findChild<QTableWidget*>(QStringLiteral("StringGrid1"));
    // Joins the cells for moment, kind and slot. A row without a slot therefore ends in a space,
    // as the expected texts do. Each call reads the grid anew.
    const auto rows = [grid] {
        QStringList texts;
        for (int row = 0; row < grid->rowCount(); ++row) {
            texts << grid->item(row, 0)->text() + u' ' + grid->item(row, 1)->text() + u' ' +
                         grid->item(row, 2)->text();
        }
        return texts;
    };
    // The last week, the day from a fortnight ago left out.
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("2024-03-05 08:30:00 звонок 2"),
                                   QStringLiteral("2024-03-05 08:00:00 запуск "),
                                   QStringLiteral("2024-03-03 08:30:01 конец звонка "),
                                   QStringLiteral("2024-03-03 08:30:00 звонок 1")}));
    EXPECT_EQ(grid->item(0, 5)->text(), QStringLiteral("4"));

    auto* picker = window->findChild<QDateEdit*>(QStringLiteral("DateTimePicker1"));
    picker->setDate(QDate(2024, 3, 3));
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("2024-03-03 08:30:01 конец звонка "),
                                   QStringLiteral("2024-03-03 08:30:00 звонок 1")}));
    // A day outside the last week can still be picked. The click on the check box then brings back
    // the week's four rows.
    picker->setDate(QDate(2024, 2, 20));
    EXPECT_EQ(rows(), QStringList{QStringLiteral("2024-02-20 10:00:00 звонок 9")});
    QTest::mouseClick(window->findChild<QCheckBox*>(QStringLiteral("CheckBox1")), Qt::LeftButton);
    EXPECT_EQ(grid->rowCount(), 4);
    EXPECT_TRUE(program.dialogs.boxes.empty());
}

}  // namespace
