#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <string>
#include <vector>

#include "ado_table.h"
#include "bell_rules.h"
#include "db_check_box.h"
#include "locale_time_format.h"
#include "schedule_editor.h"
#include "time_formats.h"
#include "ui_test_support.h"

namespace {

// Slot 1 at 8:30:00, ticked; every other slot at 7:00:00, not ticked.
Timetable OneSlot(const std::string& time = "8:30:00") {
    Timetable t;
    t.times.fill("7:00:00");
    t.times.at(0) = time;
    t.flags.at(0) = true;
    return t;
}

void Exec(const std::string& sql) {
    SQLite::Database db("Baza.db", SQLite::OPEN_READWRITE);
    db.exec(sql);
}

std::string Stored(const std::string& query) {
    SQLite::Database db("Baza.db", SQLite::OPEN_READONLY);
    return db.execAndGet(query).getString();
}

// A vkl of 40 columns declared as given (after any leading columns), r1 holding 1.
void ReplaceFlags(const std::string& declared, const std::string& leading = "",
                  const std::string& leadingValues = "") {
    std::string columns = leading;
    std::string values = leadingValues;
    for (int k = 1; k <= 40; ++k) {
        columns += (columns.empty() ? "r" : ", r") + std::to_string(k) + " " + declared;
        values += values.empty() ? (k == 1 ? "1" : "0") : (k == 1 ? ", 1" : ", 0");
    }
    Exec("DROP TABLE vkl; CREATE TABLE vkl (" + columns + "); INSERT INTO vkl VALUES (" + values +
         ")");
}

class StoreReportTest : public ::testing::Test {
  protected:
    void Start(const TimeFormat& format = TimeFormat::Russian()) {
        program = std::make_unique<TProgramFixture>(true, &clock, format);
    }
    std::vector<QString> Boxes() const {
        std::vector<QString> texts;
        for (const auto& box : program->dialogs.boxes) {
            texts.push_back(box.text);
        }
        return texts;
    }
    TScheduleEditor& Editor() const { return program->form->Editor(); }
    void Save() const { QTest::mouseClick(Editor().Button1(), Qt::LeftButton); }

    // Sets the clock a second before the slot's time and lets the real timer run until it
    // has shown the second after: the clock text at which the bell line went on, or nothing.
    QString RingAt(const QTime& slot) {
        QString rang;
        QLabel* clockLabel = program->Find<QLabel>(QStringLiteral("Label2"));
        program->platform.SetDataChangeListener([&](uint16_t, uint8_t from, uint8_t to) {
            if ((from & kBellLineMask) == 0 && (to & kBellLineMask) != 0 && rang.isEmpty()) {
                rang = clockLabel->text();
            }
        });
        const QString until = program->application->TimeText(slot.addSecs(1));
        clock.Set(slot.addSecs(-1));
        // The label may still show that second from a run before.
        EXPECT_TRUE(QTest::qWaitFor([&] { return clockLabel->text() != until; }, 2000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return clockLabel->text() == until; }, 4000));
        program->platform.SetDataChangeListener({});
        return rang;
    }
    QString RingAtHalfPastEight() { return RingAt(QTime(8, 30, 0)); }

    TMovingClock clock{QTime(7, 0)};
    std::unique_ptr<TWorkingFolder> folder = std::make_unique<TWorkingFolder>();
    std::unique_ptr<TProgramFixture> program;
};

TEST_F(StoreReportTest, SlotsTheClockNeverShowsGetOneBoxAndRingOnceWritten) {
    struct Case {
        TimeFormat format;
        std::string slot1;
        std::string slot22;
        std::vector<QString> named;    // in the box
        std::vector<QString> unnamed;  // not in it
        std::string slot1Written;
        std::string slot22Written;
    };
    const Case cases[] = {
        {TwelveHourFormat(),
         "8:30:00",
         "13:15:00",
         {QStringLiteral("начало 1-го занятия: «8:30:00», после «Записать» — «08:30:00 AM»"),
          QStringLiteral("конец 2-го занятия: «13:15:00», после «Записать» — «01:15:00 PM»")},
         {QStringLiteral("9:00:00")},
         "08:30:00 AM",
         "01:15:00 PM"},
        {LeadingZeroFormat(),
         "9:45:00",
         "13:15:00",
         {QStringLiteral("начало 1-го занятия: «9:45:00», после «Записать» — «09:45:00»")},
         {QStringLiteral("13:15:00"), QStringLiteral("9:00:00")},
         "09:45:00",
         "13:15:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot1Written);
        folder.reset();  // back where the test began, then a fresh folder
        folder = std::make_unique<TWorkingFolder>();
        Timetable t = OneSlot("8:30:00");
        t.times.at(0) = c.slot1;
        t.times.at(21) = c.slot22;
        t.flags.at(21) = true;
        t.times.at(2) = "9:00:00";  // in no form of the clock, but not ticked
        WriteDatabase(t);
        Start(c.format);

        ASSERT_EQ(Boxes().size(), 1u);
        const QString box = Boxes()[0];
        EXPECT_TRUE(box.startsWith(QStringLiteral("Эти звонки не прозвучат"))) << box.toStdString();
        EXPECT_TRUE(box.contains(QStringLiteral("«Записать»")));
        EXPECT_TRUE(box.contains(QStringLiteral("«Редактирование звонков»")));
        for (const QString& line : c.named) {
            EXPECT_TRUE(box.contains(line)) << line.toStdString();
        }
        for (const QString& text : c.unnamed) {
            EXPECT_FALSE(box.contains(text)) << text.toStdString();
        }

        // The editor loads the old texts, so one save writes them in the clock's form.
        const QTime slot1 = QTime::fromString(QString::fromStdString(c.slot1), "H:mm:ss");
        EXPECT_EQ(RingAt(slot1), QString());
        Save();
        EXPECT_EQ(Boxes().size(), 1u);
        EXPECT_EQ(Stored("SELECT z1 FROM zvon"), c.slot1Written);
        EXPECT_EQ(Stored("SELECT z22 FROM zvon"), c.slot22Written);
        EXPECT_EQ(RingAt(slot1), program->application->TimeText(slot1));
        program.reset();
    }
}

// A store written under a 12-hour clock, read under the Russian settings: the box shows
// what the save will make of each text, so an afternoon read as morning is seen first.
TEST_F(StoreReportTest, TheBoxSaysWhatTheSaveWritesForEachSilentSlot) {
    Timetable t = OneSlot("08:30:00 AM");
    const std::pair<std::string, QString> silent[] = {
        {"02:00:00 PM", QStringLiteral("начало 2-го занятия: «02:00:00 PM», после «Записать» — "
                                       "«2:00:00»")},
        {"", QStringLiteral("начало 3-го занятия: времени нет — введите его")},
        {"полдень", QStringLiteral("начало 4-го занятия: «полдень» — введите время заново")},
    };
    for (size_t i = 0; i < std::size(silent); ++i) {
        t.times.at(i + 1) = silent[i].first;
        t.flags.at(i + 1) = true;
    }
    WriteDatabase(t);
    Start();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_TRUE(Boxes()[0].contains(
        QStringLiteral("начало 1-го занятия: «08:30:00 AM», после «Записать» — «8:30:00»\n")));
    for (const auto& [text, line] : silent) {
        EXPECT_TRUE(Boxes()[0].contains(line)) << Boxes()[0].toStdString();
    }
}

TEST_F(StoreReportTest, AChangedTimeFormatChecksTheSlotsAgainOnce) {
    // The settings change under the program: the application reads this machine's LC_TIME.
    const TimeFormat machine = TimeFormatFromLocale();
    if (machine == TimeFormat::Russian()) {
        GTEST_SKIP() << "this machine's time format is the Russian one";
    }
    const std::string text = FormatTimeText(TimeFormat::Russian(), TimeOfDay{8, 30, 0});  // 8:30:00
    if (FormatTimeText(machine, TimeOfDay{8, 30, 0}) == text) {
        GTEST_SKIP() << "this machine writes 8:30:00 as the Russian settings do";
    }
    WriteDatabase(OneSlot(text));
    Start();
    ASSERT_TRUE(Boxes().empty());

    for (int announced = 1; announced <= 2; ++announced) {
        QCoreApplication::postEvent(program->form.get(), new QEvent(QEvent::LocaleChange));
        QCoreApplication::processEvents();
        EXPECT_TRUE(program->application->CurrentTimeFormat() == machine);
        ASSERT_EQ(Boxes().size(), 1u) << announced;
        EXPECT_TRUE(Boxes()[0].contains(QStringLiteral("начало 1-го занятия: «8:30:00»,")));
    }
}

TEST_F(StoreReportTest, AStoreThatDeviatesGetsOneBoxAtOpenNamingEachDeviation) {
    struct Case {
        const char* name;
        std::function<void()> make;
        std::vector<QString> said;  // nothing: no box
    };
    const QString heading = QStringLiteral("Таблицы расписания в Baza.db устроены не так");
    const Case cases[] = {
        {"usual", [] {}, {}},
        {"names in capitals",
         [] { Exec("ALTER TABLE zvon RENAME COLUMN z7 TO Z7; ALTER TABLE vkl RENAME r1 TO R1"); },
         {}},
        {"text flags of 1 and 0", [] { ReplaceFlags("TEXT"); }, {}},
        {"no record of times",
         [] { Exec("DELETE FROM zvon"); },
         {heading, QStringLiteral("в таблице zvon нет ни одной записи")}},
        {"two records of flags",
         [] { Exec("INSERT INTO vkl SELECT * FROM vkl"); },
         {heading, QStringLiteral("в таблице vkl записей: 2, а должна быть одна")}},
        {"an extra first column",
         [] { ReplaceFlags("BOOLEAN", "id INTEGER", "7"); },
         {heading, QStringLiteral("столбцы таблицы vkl не r1…r40 по порядку "
                                  "(id, r1, r2, r3, r4, r5, …; всего 41)")}},
        {"odd flag values",
         [] { Exec("UPDATE vkl SET r1 = 2, r3 = 'yes'"); },
         {heading, QStringLiteral("(r1 = '2', r3 = 'yes')")}},
        {"several at once",
         [] { Exec("DELETE FROM zvon; UPDATE vkl SET r2 = 5"); },
         {QStringLiteral("в таблице zvon нет ни одной записи"), QStringLiteral("(r2 = '5')")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder.reset();  // back where the test began, then a fresh folder
        folder = std::make_unique<TWorkingFolder>();
        WriteDatabase(OneSlot());
        c.make();
        Start();
        ASSERT_EQ(Boxes().size(), c.said.empty() ? 0u : 1u);
        for (const QString& part : c.said) {
            EXPECT_TRUE(Boxes()[0].contains(part)) << Boxes()[0].toStdString();
        }
        program.reset();
    }
}

// The window's own path: the flags' columns are read as flags whatever they were declared.
TEST_F(StoreReportTest, AFlagOfOneRingsWhateverItsColumnWasDeclared) {
    for (const char* declared : {"INTEGER", "TEXT", ""}) {
        SCOPED_TRACE(declared);
        folder.reset();  // back where the test began, then a fresh folder
        folder = std::make_unique<TWorkingFolder>();
        WriteDatabase(OneSlot());
        ReplaceFlags(declared);
        Start();
        EXPECT_TRUE(Boxes().empty());
        EXPECT_EQ(RingAtHalfPastEight(), QStringLiteral("8:30:00"));
        program.reset();
    }
}

TEST_F(StoreReportTest, AFlagThatARefusedSaveHeldGivesNoFurtherBoxOnceWritten) {
    WriteDatabase(OneSlot());
    Exec("UPDATE vkl SET r1 = 0");
    Start();
    const auto refuseFlags = [] {
        Exec(
            "CREATE TRIGGER refuse BEFORE UPDATE ON vkl BEGIN SELECT RAISE(ABORT, 'refused'); "
            "END");
    };
    refuseFlags();
    TDBCheckBox* box = Editor().DBCheckBox(1);
    QTest::mouseClick(box, Qt::LeftButton);
    Save();
    ASSERT_EQ(Boxes(), std::vector<QString>{QStringLiteral("refused.")});
    ASSERT_EQ(Stored("SELECT r1 FROM vkl"), "0");

    Exec("DROP TRIGGER refuse");
    Save();
    EXPECT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Stored("SELECT r1 FROM vkl"), "1");

    // Nothing is held any more: the file refusing again meets no write of the flags.
    refuseFlags();
    QTest::keyClick(box, Qt::Key_Tab);
    Save();
    EXPECT_EQ(RingAtHalfPastEight(), QStringLiteral("8:30:00"));
    QCoreApplication::processEvents();
    EXPECT_EQ(Boxes().size(), 1u);
    EXPECT_TRUE(box->isChecked());
}

TEST_F(StoreReportTest, ACheckBoxClickedWithoutAnOpenStoreShowsUntickedAfterItsBox) {
    Start();  // no Baza.db: the tables stay closed
    program->dialogs.boxes.clear();
    TDBCheckBox* box = Editor().DBCheckBox(1);
    for (int click = 1; click <= 2; ++click) {
        QTest::mouseClick(box, Qt::LeftButton);
        ASSERT_EQ(Boxes().size(), static_cast<size_t>(click));
        QCoreApplication::processEvents();
        EXPECT_FALSE(box->isChecked()) << click;
    }
}

TEST_F(StoreReportTest, ASaveIntoAFileDeletedOrReplacedSaysSoAndTheBellRingsOn) {
    for (const bool replaced : {false, true}) {
        SCOPED_TRACE(replaced ? "replaced" : "deleted");
        folder.reset();  // back where the test began, then a fresh folder
        folder = std::make_unique<TWorkingFolder>();
        WriteDatabase(OneSlot());
        Start();
        if (replaced) {
            {
                SQLite::Database other("Other.db", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
                other.exec("CREATE TABLE zvon (z1 TEXT); INSERT INTO zvon VALUES ('other')");
            }
            std::error_code error;
            std::filesystem::rename("Other.db", "Baza.db", error);
            if (error) {
                GTEST_SKIP() << "an open file cannot be replaced here: " << error.message();
            }
        } else if (!QFile::remove(QStringLiteral("Baza.db"))) {
            GTEST_SKIP() << "an open file cannot be deleted here";
        }
        Editor().Edit(1)->setText(QStringLiteral("9"));  // a change the save must write
        Save();
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_TRUE(Boxes()[0].startsWith(
            QStringLiteral("Файл Baza.db удалён или заменён другим после запуска программы")))
            << Boxes()[0].toStdString();
        if (replaced) {
            EXPECT_EQ(Stored("SELECT z1 FROM zvon"), "other");
        }
        EXPECT_EQ(RingAtHalfPastEight(), QStringLiteral("8:30:00"));
        program.reset();
    }
}

}  // namespace
