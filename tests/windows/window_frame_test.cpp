// The windows under the system's own frame (Wine's in CI, run with -platform windows): the
// main window's border, the About window's whole size and place, bold texts.
#include <gtest/gtest.h>
#include <windows.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QTest>
#include <algorithm>

#include "fonts.h"
#include "oprog.h"
#include "times.h"
#include "ui_test_support.h"

namespace {

QRect WholeWindow(QWidget& window) {
    RECT r{};
    ::GetWindowRect(reinterpret_cast<HWND>(window.winId()), &r);
    return {QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)};
}

class WindowFrameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("windows"));
        Timetable timetable;
        timetable.times.fill("8:00:00");
        WriteDatabase(timetable);
    }
    TWorkingFolder folder;
};

TEST_F(WindowFrameTest, MainWindowHasAFixedSingleBorderWithMinimiseAndMaximise) {
    TProgramFixture program;
    const auto style =
        ::GetWindowLongPtrW(reinterpret_cast<HWND>(program.form->winId()), GWL_STYLE);
    EXPECT_EQ(style & WS_CAPTION, WS_CAPTION);
    EXPECT_EQ(style & WS_THICKFRAME, 0);
    EXPECT_NE(style & WS_MINIMIZEBOX, 0);
    EXPECT_NE(style & WS_MAXIMIZEBOX, 0);
    // The border takes no drag: the window keeps its size.
    const QSize before = program.form->size();
    program.form->resize(before + QSize(50, 50));
    QCoreApplication::processEvents();
    EXPECT_EQ(program.form->size(), before);
}

TEST_F(WindowFrameTest, AboutWindowIsItsWholeSizeAtItsPlaceEachTime) {
    TProgramFixture program;
    Toprogr& about = *program.about;
    const QRect whole(QPoint(4, 74), Toprogr::kWholeSize);
    for (int time = 1; time <= 2; ++time) {
        program.form->N2Click();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&about)) << time;
        EXPECT_TRUE(QTest::qWaitFor([&] { return WholeWindow(about) == whole; }))
            << time << ": " << WholeWindow(about).width() << "x" << WholeWindow(about).height()
            << "+" << WholeWindow(about).x() << "+" << WholeWindow(about).y();
        about.close();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !about.isVisible(); }));
    }
}

// Windows's "MS Sans Serif" is a bitmap font with no bold face: a bold request drew plain.
TEST_F(WindowFrameTest, BoldTextsDrawInAFaceThatIsBold) {
    const QString text = QStringLiteral("Расписание звонков 8:30:00");
    for (const int size : {8, 10, 12}) {
        const QFont bold = MsSansSerif(size, true);
        const QFontInfo face(bold);
        const QStringList styles = QFontDatabase::styles(face.family());
        EXPECT_TRUE(std::any_of(
            styles.begin(), styles.end(),
            [&](const QString& style) { return QFontDatabase::bold(face.family(), style); }))
            << size << " pt: " << face.family().toStdString() << " has no bold face";
        // The bold face's wider strokes and glyphs.
        const int plainWidth = QFontMetrics(MsSansSerif(size, false)).horizontalAdvance(text);
        EXPECT_GT(QFontMetrics(bold).horizontalAdvance(text), plainWidth * 21 / 20)
            << size << " pt";
    }
}

}  // namespace
