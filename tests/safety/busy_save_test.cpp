// "Записать" while another program holds the file, on a clock that moves with real time: the
// save waits from the event loop, so the window repaints, the second timer ticks and every
// bell due meanwhile rings at its second; then the save is whole in the file, or refused with
// one box and the file byte for byte as it was.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "ado_table.h"
#include "bell_rules.h"
#include "db_check_box.h"
#include "lock_holder.h"
#include "safety_support.h"
#include "schedule_editor.h"
#include "ui_test_support.h"

namespace {

constexpr uint16_t k3BC = 0x3BC;
constexpr int kLate = 500;  // ms into its second: a ring later than this is late

// Counts the paint events the main window and its controls process, as moments since start.
class TPaintLog : public QObject {
  public:
    explicit TPaintLog(QWidget* window) : window_(window) {
        since_.start();
        qApp->installEventFilter(this);
    }
    ~TPaintLog() override { qApp->removeEventFilter(this); }
    qint64 Now() const { return since_.elapsed(); }
    // The longest stretch from start to `end` without a paint.
    qint64 LongestGap(qint64 end) const {
        qint64 longest = 0;
        qint64 last = 0;
        for (const qint64 at : paints_) {
            longest = std::max(longest, at - last);
            last = at;
        }
        return std::max(longest, end - last);
    }
    size_t Count() const { return paints_.size(); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == window_) {
            paints_.push_back(since_.elapsed());
        }
        return false;
    }

  private:
    QWidget* window_;
    QElapsedTimer since_;
    std::vector<qint64> paints_;
};

using Holder = std::unique_ptr<TLockHolder>;

// What the other program does: just before the click, and a second after it.
struct BusyCase {
    const char* name;
    std::function<void(Holder&)> beforeClick;
    std::function<void(Holder&)> afterOneSecond;
    bool saved;
};

void PrintTo(const BusyCase& c, std::ostream* out) {
    *out << c.name;
}

class BusySaveFixture : public ::testing::Test {
  protected:
    // Slot 1 rings at 8:05:00 by the file; slot 2, at 8:05:02, by a flag ticked on screen
    // and not yet saved. The rest are silent morning times.
    void SetUp() override {
        Timetable t;
        for (size_t i = 0; i < 40; ++i) {
            t.times.at(i) = "7:" + std::to_string(10 + i) + ":00";
        }
        t.times.at(0) = "8:05:00";
        t.times.at(1) = "8:05:02";
        t.flags.at(0) = true;
        WriteDatabase(t);
        program = std::make_unique<TProgramFixture>(false);
        program->platform.SetPortPresent(k3BC, 0x00);
        program->Create();
        program->platform.SetDataChangeListener([this](uint16_t base, uint8_t from, uint8_t to) {
            if (base == k3BC && (from & kBellLineMask) == 0 && (to & kBellLineMask) != 0) {
                rises.push_back(program->clock.Now().time());
            }
        });
    }

    TScheduleEditor& Editor() const { return program->form->Editor(); }
    QTime Now() const { return program->clock.Now().time(); }

    TWorkingFolder folder;
    std::unique_ptr<TProgramFixture> program;
    Holder holder;
    std::vector<QTime> rises;
};

class BusySaveTest : public BusySaveFixture, public ::testing::WithParamInterface<BusyCase> {};

TEST_P(BusySaveTest, TheWindowLivesTheBellsRingAndTheSaveIsWholeOrAbsent) {
    const BusyCase& c = GetParam();
    QTest::mouseClick(Editor().DBCheckBox(2), Qt::LeftButton);
    Editor().Edit(80)->setText(QStringLiteral("40"));
    Editor().Button1()->setFocus();  // the flag reaches the open table

    // The second timer finds its phase on the moving clock before the click.
    program->clock.now.setTime(QTime(8, 4, 58));
    program->clock.Run();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Now() >= QTime(8, 4, 59, 400); }, 5000));

    const std::string before = FileBytes("Baza.db");
    c.beforeClick(holder);
    TPaintLog paints(program->form.get());
    // The window system asks for a repaint now and then, as when a window moves over it.
    QTimer expose;
    QObject::connect(&expose, &QTimer::timeout, program->form.get(),
                     [this] { program->form->update(); });
    expose.start(100);

    const QTime clicked = Now();
    QTest::mouseClick(Editor().Button1(), Qt::LeftButton);
    // Not fatal: a click that waited for the file shows below what the wait cost.
    EXPECT_TRUE(Editor().Saving()) << "the click returned only once the file was free";

    ASSERT_TRUE(QTest::qWaitFor([&] { return paints.Now() >= 1000; }, 4000));
    EXPECT_TRUE(Editor().Saving());
    EXPECT_FALSE(Editor().Button1()->isEnabled());
    EXPECT_FALSE(Editor().Edit(80)->isEnabled());
    EXPECT_FALSE(Editor().DBCheckBox(3)->isEnabled());
    // Keys typed meanwhile land nowhere: not in an edit, not in the port box.
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClicks(focus != nullptr ? focus : program->form.get(), QStringLiteral("5"));
    EXPECT_EQ(Editor().Edit(80)->text(), QStringLiteral("40"));
    EXPECT_EQ(program->Find<QComboBox>(QStringLiteral("ComboBox1"))->currentText(),
              QStringLiteral("$3BC"));
    if (c.afterOneSecond) {
        c.afterOneSecond(holder);
    }

    ASSERT_TRUE(QTest::qWaitFor([&] { return !Editor().Saving(); }, 6000));
    const QTime ended = Now();
    expose.stop();
    EXPECT_LT(paints.LongestGap(paints.Now()), 1000) << paints.Count() << " paints";
    std::printf("busy save: %s: ended %d ms after the click; %zu paints, the longest gap %lld ms",
                c.name, clicked.msecsTo(ended), paints.Count(),
                static_cast<long long>(paints.LongestGap(paints.Now())));
    for (const QTime at : rises) {
        std::printf("; rang %s", at.toString(QStringLiteral("hh:mm:ss.zzz")).toUtf8().constData());
    }
    std::printf("\n");

    for (const QTime due : {QTime(8, 5, 0), QTime(8, 5, 2)}) {
        if (due < clicked || due >= ended) {
            continue;  // not due while the save went on
        }
        const bool rang = std::any_of(rises.begin(), rises.end(), [due](QTime at) {
            return at >= due && due.msecsTo(at) < kLate;
        });
        EXPECT_TRUE(rang) << due.toString().toStdString() << " did not ring on time; the save ran "
                          << clicked.toString("hh:mm:ss.zzz").toStdString() << " to "
                          << ended.toString("hh:mm:ss.zzz").toStdString();
    }
    EXPECT_TRUE(Editor().Button1()->isEnabled());
    EXPECT_EQ(program->form->focusWidget(), Editor().Button1());
    EXPECT_EQ(program->form->Times().State(), TDataSetState::Browse);

    TimetableRecord saved;
    for (size_t i = 0; i < 40; ++i) {
        saved.Times.at(i) = "7:" + std::to_string(10 + i) + ":00";
    }
    saved.Times.at(0) = "8:05:00";
    saved.Times.at(1) = "8:05:00";  // the editor stores whole minutes
    saved.Times.at(39) = "7:40:00";
    saved.Rings.at(0) = true;
    saved.Rings.at(1) = true;
    const auto expectSaved = [&] {
        const TStoredTimetable file = ReadTimetableFile("Baza.db");
        EXPECT_EQ(file.times, saved.Times);
        for (size_t i = 0; i < 40; ++i) {
            EXPECT_EQ(file.flags.at(i), saved.Rings.at(i) ? "1" : "0") << "r" << i + 1;
        }
        EXPECT_EQ(program->form->Times().FieldByName("z40").AsString(), "7:40:00");
        EXPECT_EQ(program->form->Flags().State(), TDataSetState::Browse);
    };

    if (c.saved) {
        EXPECT_TRUE(program->dialogs.boxes.empty()) << program->dialogs.boxes[0].text.toStdString();
        expectSaved();
        return;
    }
    ASSERT_EQ(program->dialogs.boxes.size(), 1u);
    EXPECT_EQ(program->dialogs.boxes[0].text, QStringLiteral("database is locked."));
    EXPECT_EQ(FileBytes("Baza.db"), before);
    EXPECT_EQ(program->form->Times().FieldByName("z40").AsString(), "7:49:00");
    EXPECT_EQ(program->form->Flags().State(), TDataSetState::Edit);
    EXPECT_EQ(program->form->Flags().FieldByName("r2").AsString(), "True");
    EXPECT_EQ(Editor().Edit(80)->text(), QStringLiteral("40"));

    holder.reset();
    QTest::mouseClick(Editor().Button1(), Qt::LeftButton);
    EXPECT_FALSE(Editor().Saving());
    EXPECT_EQ(program->dialogs.boxes.size(), 1u);
    expectSaved();
}

INSTANTIATE_TEST_SUITE_P(
    OtherProgram, BusySaveTest,
    ::testing::Values(
        BusyCase{"WriteLockFromBeforeTheClickFor2800ms",
                 [](Holder& holder) {
                     holder = std::make_unique<TLockHolder>("Baza.db");
                     holder->ReleaseAfter(2800);
                 },
                 {},
                 true},
        BusyCase{"WriteLockGivenBackAndTakenAgainBetweenTwoTries",
                 [](Holder& holder) { holder = std::make_unique<TLockHolder>("Baza.db"); },
                 [](Holder& holder) {
                     // No turn of the event loop between the two: no try can come between.
                     holder->Release();
                     holder = std::make_unique<TLockHolder>("Baza.db");
                     holder->ReleaseAfter(1800);
                 },
                 true},
        BusyCase{"ReaderAcrossTheCommitFor2800ms",
                 [](Holder& holder) {
                     holder = std::make_unique<TLockHolder>("Baza.db", "", TLockHolder::Kind::Read);
                     holder->ReleaseAfter(2800);
                 },
                 {},
                 true},
        BusyCase{"WriteLockOutlasting3s",
                 [](Holder& holder) {
                     holder = std::make_unique<TLockHolder>("Baza.db");
                     holder->ReleaseAfter(4000);
                 },
                 {},
                 false},
        BusyCase{"ReaderOutlasting3s",
                 [](Holder& holder) {
                     holder = std::make_unique<TLockHolder>("Baza.db", "", TLockHolder::Kind::Read);
                     holder->ReleaseAfter(4000);
                 },
                 {},
                 false}),
    [](const auto& info) { return std::string(info.param.name); });

// "Закрыть" while the save waits: the program ends at once, and the file keeps none of it.
TEST_F(BusySaveFixture, EndingTheProgramWhileTheSaveWaitsWritesNothing) {
    Editor().Edit(80)->setText(QStringLiteral("40"));
    holder = std::make_unique<TLockHolder>("Baza.db", "", TLockHolder::Kind::Read);
    const std::string before = FileBytes("Baza.db");
    QTest::mouseClick(Editor().Button1(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Editor().Button1()->isEnabled(); }, 1000));
    ASSERT_TRUE(Editor().Saving());
    program.reset();
    holder.reset();
    EXPECT_EQ(FileBytes("Baza.db"), before);
    EXPECT_EQ(ReadTimetableFile("Baza.db").times.at(39), "7:49:00");
}

}  // namespace
