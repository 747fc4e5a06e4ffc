#include "ui_test_support.h"

#include <QDir>
#include <QTest>
#include <SQLiteCpp/SQLiteCpp.h>

void TRecordingDialogs::ShowError(const QString& caption, const QString& text) {
    boxes.push_back({true, caption, text});
    if (whileOpen) {
        whileOpen();
    }
}

void TRecordingDialogs::ShowMessage(const QString& caption, const QString& text) {
    boxes.push_back({false, caption, text});
    if (whileOpen) {
        whileOpen();
    }
}

TWorkingFolder::TWorkingFolder() : previous_(QDir::currentPath()) {
    QDir::setCurrent(dir_.path());
}

TWorkingFolder::~TWorkingFolder() { QDir::setCurrent(previous_); }

void WriteDatabase(const Timetable& timetable, bool withRecords) {
    SQLite::Database db("Baza.db", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    std::string zvon = "CREATE TABLE zvon (";
    std::string vkl = "CREATE TABLE vkl (";
    for (int k = 1; k <= 40; ++k) {
        const std::string sep = k < 40 ? ", " : ")";
        zvon += "z" + std::to_string(k) + " TEXT" + sep;
        vkl += "r" + std::to_string(k) + " BOOLEAN" + sep;
    }
    db.exec(zvon);
    db.exec(vkl);
    if (!withRecords) {
        return;
    }
    std::string insertTimes = "INSERT INTO zvon VALUES (";
    std::string insertFlags = "INSERT INTO vkl VALUES (";
    for (int k = 1; k <= 40; ++k) {
        const std::string sep = k < 40 ? ", " : ")";
        insertTimes += "?" + sep;
        insertFlags += "?" + sep;
    }
    SQLite::Statement times(db, insertTimes);
    SQLite::Statement flags(db, insertFlags);
    for (int k = 0; k < 40; ++k) {
        const std::string& text = timetable.times.at(static_cast<size_t>(k));
        if (text.empty()) {
            times.bind(k + 1);
        } else {
            times.bind(k + 1, text);
        }
        flags.bind(k + 1, timetable.flags.at(static_cast<size_t>(k)) ? 1 : 0);
    }
    times.exec();
    flags.exec();
}

TProgramFixture::TProgramFixture(bool show) {
    platform.SetPortPresent(0x378);
    Create(show);
}

TProgramFixture::~TProgramFixture() {
    about.reset();
    form.reset();
}

void TProgramFixture::Create(bool show) {
    about.reset();
    form.reset();
    application = std::make_unique<TApplication>(dialogs, clock, TimeFormat::Russian(),
                                                 QStringLiteral("Zvonar"));
    // The Russian short date, whatever this machine's locale.
    application->SetShortDateFormatter(
        [](const QDate& date) { return date.toString(QStringLiteral("dd.MM.yyyy")); });
    form = std::make_unique<TForm1>(*application, platform);
    about = std::make_unique<Toprogr>();
    form->SetAboutWindow(about.get());
    TForm1* main = form.get();
    application->RegisterForm(main, [main] { main->FormActivate(); });
    application->RegisterForm(about.get());
    if (show) {
        form->show();
        form->activateWindow();
        (void)QTest::qWaitForWindowActive(form.get());
        QCoreApplication::processEvents();
    }
}

void TProgramFixture::SetTime(int hour, int minute, int second) {
    clock.now.setTime(QTime(hour, minute, second));
}
