// zvonar-render: draws the program's windows to PNG files without a display: both tabs of
// the main window over a sample timetable, the About window, and the windows of the school
// year and of the journal over a sample plan.
// Usage: zvonar-render OUTPUT-FOLDER
#include <SQLiteCpp/Database.h>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <cstdio>

#include "ado_connection.h"
#include "application.h"
#include "classic_style.h"
#include "clock.h"
#include "command_line.h"
#include "fonts.h"
#include "journal.h"
#include "message_box_dialogs.h"
#include "oprog.h"
#include "plan_timetables.h"
#include "school_year_store.h"
#include "simulated_platform.h"
#include "times.h"
#include "timetable_file.h"

namespace {

class TStillClock : public TClock {
  public:
    QDateTime Now() const override { return QDateTime(QDate(2024, 3, 5), QTime(8, 30, 0)); }
};

bool Save(QWidget& widget, const QString& path) {
    const bool saved = widget.grab().save(path);
    std::printf("%s %s\n", saved ? "wrote" : "could not write", qPrintable(path));
    return saved;
}

// A school's year in small: a Monday with the class talk, a shortened day before a holiday,
// the spring holidays, and a Saturday worked as a Monday.
void SavePlan(const TimetableRecord& main) {
    using namespace std::chrono;
    SchoolYear plan;
    TimetableRecord monday = main;
    monday.Times.at(0) = "8:45:00";
    const int mondayId = AddTimetable(plan, "Понедельник", monday);
    TimetableRecord shortened = main;
    for (size_t lesson = 0; lesson < 20; ++lesson) {
        // Lessons of 30 minutes from 8:00, ten minutes apart.
        const int start = 8 * 60 + 40 * static_cast<int>(lesson % 10);
        const auto text = [](int minutes) {
            return FormatTimeText(TimeFormat::Russian(), {minutes / 60 % 24, minutes % 60, 0});
        };
        shortened.Times.at(lesson) = text(start + (lesson < 10 ? 0 : 6 * 60));
        shortened.Times.at(lesson + 20) = text(start + 30 + (lesson < 10 ? 0 : 6 * 60));
    }
    const int shortId = AddTimetable(plan, "Сокращённый", shortened);
    plan.Week = {mondayId,       kMainTimetable, kMainTimetable, kMainTimetable,
                 kMainTimetable, std::nullopt,   std::nullopt};
    plan.Calendar = {
        {2024y / March / 7, 2024y / March / 7, shortId},
        {2024y / March / 8, 2024y / March / 8, std::nullopt},
        {2024y / March / 23, 2024y / March / 31, std::nullopt},
        {2024y / April / 27, 2024y / April / 27, mondayId},
    };
    TADOConnection connection("Baza.db");
    connection.Open();
    SaveSchoolYear(connection, plan);
}

constexpr TCommandLineHelp kHelp = {
    "zvonar-render", "Рисует окна программы в PNG-файлы в папке ПАПКА; дисплей не нужен.", "ПАПКА"};

}  // namespace

int main(int argc, char** argv) {
    if (const auto status = AnswerCommandLine(argc, argv, kHelp)) {
        return *status;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication qtApplication(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: zvonar-render OUTPUT-FOLDER\n");
        return 2;
    }
    // Made absolute before the tool moves into its own working folder.
    const QDir output(QDir(QString::fromLocal8Bit(argv[1])).absolutePath());
    QDir().mkpath(output.path());
    InstallFontSubstitutes();
    InstallClassicStyle();

    QTemporaryDir folder;
    QDir::setCurrent(folder.path());
    {
        SQLite::Database db("Baza.db", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        const TimetableRecord record = FirstTimetable(TimeFormat::Russian());
        CreateTimetableTables(db, &record);
    }
    SavePlan(FirstTimetable(TimeFormat::Russian()));

    SimulatedPlatform platform;
    platform.SetPortPresent(0x378);
    TMessageBoxDialogs dialogs;
    TStillClock clock;
    TApplication application(dialogs, clock, TimeFormat::Russian(), QStringLiteral("zvonar"));
    application.SetShortDateFormatter(
        [](const QDate& date) { return date.toString(QStringLiteral("dd.MM.yyyy")); });

    TForm1 form(application, platform);
    form.FormActivate();
    form.Timer1Timer();
    form.show();
    auto* pages = form.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
    bool ok = true;
    pages->setCurrentIndex(0);
    ok = Save(form, output.filePath(QStringLiteral("main-schedule.png"))) && ok;
    pages->setCurrentIndex(1);
    ok = Save(form, output.filePath(QStringLiteral("main-editor.png"))) && ok;

    Toprogr about;
    about.show();
    ok = Save(about, output.filePath(QStringLiteral("about.png"))) && ok;

    form.findChild<QAction*>(QStringLiteral("N5"))->trigger();
    auto* plan = form.findChild<QWidget*>(QStringLiteral("PlanWindow"));
    auto* list = plan->findChild<QListWidget*>(QStringLiteral("TimetableList"));
    list->setCurrentRow(list->count() - 1);
    ok = Save(*plan, output.filePath(QStringLiteral("plan.png"))) && ok;

    TJournal& journal = form.Journal();
    journal.Saved(QStringLiteral("Расписания и календарь"));
    journal.RingOn(1, QStringLiteral("Основное"), QStringLiteral("$378"), 0);
    journal.RingOff(QStringLiteral("$378"));
    form.findChild<QAction*>(QStringLiteral("N4"))->trigger();
    auto* journalWindow = form.findChild<QWidget*>(QStringLiteral("JournalWindow"));
    ok = Save(*journalWindow, output.filePath(QStringLiteral("journal.png"))) && ok;
    return ok ? 0 : 1;
}
