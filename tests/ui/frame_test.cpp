#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QTabWidget>
#include <QTest>
#include <QWindow>
#include <QTimer>

#include "ado_table.h"
#include "error_text.h"
#include "start_banner.h"
#include "ui_test_support.h"

namespace {

TEST(ErrorTextTest, TitleComesFromTheProgramFileName) {
    const std::pair<const char*, const char*> cases[] = {
        {"/usr/bin/zvonar", "zvonar"},
        {"/opt/x/ZVONAR.EXE", "Zvonar"},
        {"zvonar-sim", "zvonar-sim"},
        {"/a/b/Bell.Ringer.bin", "Bell"},
    };
    for (const auto& [path, title] : cases) {
        EXPECT_EQ(ApplicationTitleFor(QString::fromUtf8(path)), QString::fromUtf8(title)) << path;
    }
}

TEST(ErrorTextTest, FullStopOnlyAfterCharactersThatSortAfterIt) {
    const std::pair<const char*, const char*> cases[] = {
        {"'24:00:00' is not a valid time", "'24:00:00' is not a valid time."},
        {"код 2", "код 2."},
        {"Ends with a dot.", "Ends with a dot."},
        {"(bracket)", "(bracket)"},
        {"blank ", "blank "},
        {"", ""},
    };
    for (const auto& [message, shown] : cases) {
        EXPECT_EQ(ErrorBoxText(QString::fromUtf8(message)), QString::fromUtf8(shown)) << message;
    }
}

TEST(StartBannerTest, WeekdayIsThatOfTheDateShown) {
    EXPECT_EQ(WeekdayName(QDate(2024, 1, 1)), QStringLiteral("Понедельник"));
    EXPECT_EQ(WeekdayName(QDate(2023, 12, 31)), QStringLiteral("Воскресенье"));
    EXPECT_EQ(WeekdayName(QDate(2024, 3, 2)), QStringLiteral("Суббота"));
    EXPECT_EQ(StartBanner(QDate(2024, 3, 5), QStringLiteral("05.03.2024")),
              QStringLiteral("Программа запущена: Вторник, 05.03.2024 г."));
}

Timetable SampleTimetable() {
    Timetable t;
    for (int k = 0; k < 40; ++k) {
        t.times.at(static_cast<size_t>(k)) = std::to_string(8 + k % 10) + ":05:00";
    }
    return t;
}

class FrameTest : public ::testing::Test {
  protected:
    TWorkingFolder folder;
};

TEST_F(FrameTest, MainWindowLayout) {
    WriteDatabase(SampleTimetable());
    TProgramFixture program;
    TForm1& form = *program.form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Подача звонков"));
    EXPECT_EQ(form.centralWidget()->size(), QSize(735, 550));
    EXPECT_EQ(form.minimumSize(), form.maximumSize());

    auto* pages = program.Find<QTabWidget>(QStringLiteral("PageControl1"));
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->tabText(0), QStringLiteral("Расписание звонков"));
    EXPECT_EQ(pages->tabText(1), QStringLiteral("Редактирование звонков"));
    EXPECT_EQ(pages->currentWidget()->objectName(), QStringLiteral("TabSheet2"));

    const QList<QAction*> bar = form.menuBar()->actions();
    ASSERT_EQ(bar.size(), 2);
    EXPECT_EQ(bar[0]->text(), QStringLiteral("Управление"));
    ASSERT_NE(bar[0]->menu(), nullptr);
    // Further commands come above "Закрыть", which stays last.
    EXPECT_EQ(bar[0]->menu()->actions().last()->text(), QStringLiteral("Закрыть"));
    EXPECT_EQ(bar[1]->text(), QStringLiteral("О программе"));
    EXPECT_EQ(bar[1]->menu(), nullptr);
}

TEST_F(FrameTest, TimetableDisplayShowsTheStoredTextsAndFollowsAPost) {
    Timetable t = SampleTimetable();
    t.times.at(20) = "";  // slot 21: NULL shows as an empty edit
    WriteDatabase(t);
    TProgramFixture program;
    auto* slot1 = program.Find<QLineEdit>(QStringLiteral("DBEdit1"));
    auto* slot21 = program.Find<QLineEdit>(QStringLiteral("DBEdit21"));
    ASSERT_NE(slot1, nullptr);
    ASSERT_NE(slot21, nullptr);
    EXPECT_EQ(slot1->text(), QStringLiteral("8:05:00"));
    EXPECT_TRUE(slot1->isReadOnly());
    EXPECT_EQ(slot21->text(), QString());
    EXPECT_EQ(slot1->pos(), QPoint(72, 48));
    EXPECT_EQ(slot21->pos(), QPoint(168, 48));

    TADOTable& times = program.form->Times();
    times.Edit();
    times.FieldByName("Z1").SetAsString("9:10:00");
    times.Post();
    EXPECT_EQ(slot1->text(), QStringLiteral("9:10:00"));
}

TEST_F(FrameTest, BannerIsRewrittenOnReturnFromAboutButNotAfterABox) {
    WriteDatabase(SampleTimetable());
    TProgramFixture program;
    auto* banner = program.Find<QLabel>(QStringLiteral("Label1"));
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->text(), QStringLiteral("Программа запущена: Вторник, 05.03.2024 г."));

    // Another date, then a box of the program opens and closes: no activation handler.
    program.clock.now = QDateTime(QDate(2024, 3, 6), QTime(9, 0, 0));
    {
        QDialog box(program.form.get());
        box.show();
        box.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&box));
    }
    program.form->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(program.form.get()));
    EXPECT_EQ(banner->text(), QStringLiteral("Программа запущена: Вторник, 05.03.2024 г."));

    // About and back: the banner takes the new date.
    program.form->N2Click();
    EXPECT_TRUE(QTest::qWaitForWindowActive(program.about.get()));
    EXPECT_TRUE(program.about->isVisible());
    program.about->close();
    EXPECT_FALSE(program.about->isVisible());
    program.form->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(program.form.get()));
    EXPECT_EQ(banner->text(), QStringLiteral("Программа запущена: Среда, 06.03.2024 г."));
}

TEST_F(FrameTest, MissingDatabaseGivesThreeBoxesInOrderThenTheWindow) {
    TProgramFixture program;
    const auto& boxes = program.dialogs.boxes;
    ASSERT_GE(boxes.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(boxes[i].error);
        EXPECT_EQ(boxes[i].caption, QStringLiteral("Zvonar"));
        EXPECT_TRUE(boxes[i].text.contains(QStringLiteral("unable to open database file")))
            << boxes[i].text.toStdString();
    }
    EXPECT_FALSE(program.form->Times().Active());
    EXPECT_FALSE(program.form->Flags().Active());
    EXPECT_TRUE(program.form->isVisible());
    auto* banner = program.Find<QLabel>(QStringLiteral("Label1"));
    EXPECT_TRUE(banner->text().startsWith(QStringLiteral("Программа запущена: ")));
    // The first activation's editor load fails on the closed table and says so.
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[3].text, QStringLiteral("ADOTable1: Field 'z1' not found."));
    // The bell timer finds no slots and goes on.
    program.form->Timer1Timer();
    EXPECT_EQ(boxes.size(), 4u);
}

TEST_F(FrameTest, EndRequestMadeBeforeTheLoopTakesEffectWhenItStarts) {
    WriteDatabase(SampleTimetable());
    TProgramFixture program;
    program.form->N3Click();
    EXPECT_TRUE(program.application->Terminated());
    EXPECT_EQ(program.application->Run(), 0);
}

TEST_F(FrameTest, ClosingTheMainWindowIsAnEndRequest) {
    WriteDatabase(SampleTimetable());
    TProgramFixture program;
    program.form->close();
    EXPECT_TRUE(program.application->Terminated());
    EXPECT_TRUE(program.dialogs.boxes.empty());
}

TEST_F(FrameTest, PortBoxShowsEachPortTextWhole) {
    WriteDatabase(SampleTimetable());
    TProgramFixture program(false);
    program.platform.SetPortPresent(0x3BC);
    program.platform.SetPortPresent(0x278);
    program.Create();
    auto* box = program.Find<QComboBox>(QStringLiteral("ComboBox1"));
    ASSERT_EQ(box->count(), 3);
    EXPECT_EQ(box->geometry(), QRect(656, 13, 57, 24));
    QLineEdit* field = box->lineEdit();
    field->clearFocus();  // no cursor in the pictures
    for (int i = 0; i < box->count(); ++i) {
        box->setCurrentIndex(i);
        const QString text = box->itemText(i);
        // A text wider than the field scrolls with the cursor: at its end the field shows
        // the end, at its start the start.
        field->setCursorPosition(static_cast<int>(text.size()));
        const QImage atEnd = field->grab().toImage();
        field->setCursorPosition(0);
        const QImage atStart = field->grab().toImage();
        EXPECT_TRUE(atEnd == atStart) << text.toStdString();
    }
}

// The window system decides what frame a window gets and when it is activated: these hold
// offscreen (a 2-pixel frame), and window_manager_test.sh runs them under Xvfb without a window
// manager (no frame) and with openbox.
class WindowSystemTest : public ::testing::Test {
  protected:
    TWorkingFolder folder;
};

TEST_F(WindowSystemTest, AboutWindowIsItsWholeSizeAtItsPlaceEachTime) {
    WriteDatabase(SampleTimetable());
    TProgramFixture program;
    Toprogr& about = *program.about;
    const QRect whole(QPoint(4, 74), Toprogr::kWholeSize);
    for (int time = 1; time <= 2; ++time) {
        program.form->N2Click();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&about)) << time;
        // The frame is known only some time after the window is mapped.
        EXPECT_TRUE(QTest::qWaitFor([&] { return about.frameGeometry() == whole; }))
            << time << ": " << about.frameGeometry().width() << "x"
            << about.frameGeometry().height() << "+" << about.frameGeometry().x() << "+"
            << about.frameGeometry().y();
        about.close();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !about.isVisible(); }));
    }
}

TEST_F(WindowSystemTest, AboutComesBackNormalAndInFront) {
    struct Case {
        const char* name;
        Qt::WindowStates before;  // after a first showing, or hidden
        bool hidden;
        Qt::WindowStates after;
    };
    const Case cases[] = {
        {"hidden", Qt::WindowNoState, true, Qt::WindowNoState},
        {"minimised", Qt::WindowMinimized, false, Qt::WindowNoState},
        {"maximised", Qt::WindowMaximized, false, Qt::WindowMaximized},
    };
    WriteDatabase(SampleTimetable());
    TProgramFixture program;
    Toprogr& about = *program.about;
    for (const Case& c : cases) {
        program.form->N2Click();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&about)) << c.name;
        about.setWindowState(c.before);
        if (c.hidden) {
            about.close();
        }
        // The window manager takes the new state some time later; a showing before that
        // would be undone by it.
        if (c.before == Qt::WindowMinimized) {
            (void)QTest::qWaitFor([&] { return !about.windowHandle()->isExposed(); });
        } else if (c.before == Qt::WindowMaximized) {
            (void)QTest::qWaitFor(
                [&] { return about.frameGeometry().size() != Toprogr::kWholeSize; });
        }
        program.form->activateWindow();
        (void)QTest::qWaitForWindowActive(program.form.get());

        program.form->N2Click();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&about)) << c.name;
        EXPECT_TRUE(about.isVisible()) << c.name;
        EXPECT_EQ(about.windowState(), c.after) << c.name;
        about.setWindowState(Qt::WindowNoState);
    }
}

// Stands for a window manager that keeps the focus elsewhere: the program never hears that its
// window became active.
class TActivationEater : public QObject {
  protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        return event->type() == QEvent::WindowActivate;
    }
};

TEST_F(WindowSystemTest, FailedPortConnectionStillActivatesTheWindowOnceThenEnds) {
    struct Case {
        const char* name;
        bool activatable;
    };
    for (const Case c : {Case{"activated", true}, Case{"never activated", false}}) {
        // No Baza.db, so the first activation's editor load shows a box of its own.
        TProgramFixture program(false);
        program.platform.SetDeviceAtFirstOpen(false);
        program.platform.SetDeviceAtSecondOpen(false, 2);
        program.dialogs.boxes.clear();
        // Each box holds its own loop for a while, as a real box does; an end that came
        // during it would cut it short.
        std::vector<bool> heldItsTime;
        program.dialogs.whileOpen = [&] {
            QEventLoop box;
            QTimer::singleShot(100, &box, [&box] { box.exit(1); });
            heldItsTime.push_back(box.exec() == 1);
        };
        program.Create(false);
        ASSERT_TRUE(program.application->Terminated());
        TActivationEater eater;
        if (!c.activatable) {
            program.form->installEventFilter(&eater);  // runs before the application's own
        }
        program.form->show();
        program.form->activateWindow();
        // Should the loop never end, it ends here with another status.
        QObject deadline;
        QTimer::singleShot(10000, &deadline, [] { QCoreApplication::exit(3); });
        EXPECT_EQ(program.application->Run(), 0) << c.name;

        const auto& boxes = program.dialogs.boxes;
        ASSERT_EQ(boxes.size(), 5u) << c.name;  // connection, zvon, vkl, the port, the load
        EXPECT_EQ(boxes[3].caption, QStringLiteral("ERROR")) << c.name;
        EXPECT_EQ(boxes[4].text, QStringLiteral("ADOTable1: Field 'z1' not found.")) << c.name;
        EXPECT_EQ(heldItsTime, std::vector<bool>(5, true)) << c.name;
        EXPECT_TRUE(program.Find<QLabel>(QStringLiteral("Label1"))
                        ->text()
                        .startsWith(QStringLiteral("Программа запущена: ")))
            << c.name;
    }
}

}  // namespace
