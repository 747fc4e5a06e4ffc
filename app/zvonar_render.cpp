// zvonar-render: draws the program's windows to PNG files without a display: both tabs of
// the main window over a sample timetable, and the About window.
// Usage: zvonar-render OUTPUT-FOLDER
#include <SQLiteCpp/Database.h>
#include <QApplication>
#include <QDir>
#include <QTabWidget>
#include <QTemporaryDir>
#include <cstdio>

#include "application.h"
#include "classic_style.h"
#include "clock.h"
#include "command_line.h"
#include "fonts.h"
#include "message_box_dialogs.h"
#include "oprog.h"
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
    return ok ? 0 : 1;
}
