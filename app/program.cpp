#include "program.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <exception>
#include <memory>

#include "application.h"
#include "bell_output_lock.h"
#include "classic_style.h"
#include "end_watcher.h"
#include "error_text.h"
#include "fonts.h"
#include "locale_time_format.h"
#include "message_box_dialogs.h"
#include "oprog.h"
#include "qt_translations.h"
#include "setting_change_watcher.h"
#include "single_copy_lock.h"
#include "system_clock.h"
#include "times.h"

int RunProgram(int argc, char** argv, LptPlatform& platform,
               const std::function<void(TForm1&)>& started,
               const std::vector<std::string>& bellOutputs) {
    const TSystemClock clock;
    return RunProgram(argc, argv, platform, clock, started, bellOutputs);
}

int RunProgram(int argc, char** argv, LptPlatform& platform, const TClock& clock,
               const std::function<void(TForm1&)>& started,
               const std::vector<std::string>& bellOutputs) {
    QApplication qtApplication(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    TMessageBoxDialogs dialogs;
    TApplication application(dialogs, clock, TimeFormatFromLocale(),
                             ApplicationTitleFor(QCoreApplication::applicationFilePath()));
    // Before the first box: a shutdown while the start-up waits in one must end the program.
    const TEndWatcher endWatcher(
        [&application] { application.Guard([&application] { application.EndFromSystem(); }); });
    try {
        InstallFontSubstitutes();
        InstallClassicStyle();
        const auto qtTexts = InstallQtTranslations(QLocale());
        QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("zvonar")));

        // A second copy on the same data folder would fight the first over the port and
        // the timetable: it steps back before it touches either.
        const TSingleCopyLock singleCopy;
        if (!singleCopy.Acquired()) {
            application.ShowException(
                QStringLiteral("Программа уже запущена с этой папкой данных (%1). Вторая копия "
                               "не запускается")
                    .arg(QDir::toNativeSeparators(QDir::currentPath())));
            return application.StartUpCut() ? 0 : 1;
        }
        // Nor may a copy from another data folder drive an output this one drives.
        std::vector<std::unique_ptr<TBellOutputLock>> outputLocks;
        for (const std::string& output : bellOutputs) {
            outputLocks.push_back(std::make_unique<TBellOutputLock>(output));
            if (!outputLocks.back()->Acquired()) {
                application.ShowException(
                    QStringLiteral("Программа уже запущена с этим выходом звонка (%1). Вторая "
                                   "копия не запускается")
                        .arg(QString::fromStdString(output)));
                return application.StartUpCut() ? 0 : 1;
            }
        }

        TForm1 Form1(application, platform);
        if (application.StartUpCut()) {
            // The one way out, as after the loop: it writes only where this run rang.
            Form1.SwitchBellOffAtEnd();
            return 0;
        }
        TSettingChangeWatcher settingChanges(&Form1);
        Toprogr oprogr;
        Form1.SetAboutWindow(&oprogr);
        application.RegisterForm(&Form1, [&Form1] { Form1.FormActivate(); });
        application.RegisterForm(&oprogr);

        Form1.show();
        Form1.activateWindow();
        if (started) {
            started(Form1);
        }
        const int status = application.Run();
        application.Guard([&Form1] { Form1.SwitchBellOffAtEnd(); });
        return status;
    } catch (const std::exception& error) {
        dialogs.ShowError(QStringLiteral("Application Error"),
                          ErrorBoxText(QString::fromStdString(error.what())));
        return application.StartUpCut() ? 0 : 1;
    }
}
