#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <memory>

#include "application.h"
#include "bell_rules.h"
#include "bell_tick_history.h"
#include "clock.h"
#include "journal.h"
#include "journal_file.h"
#include "lpt_constants.h"
#include "simulated_platform.h"
#include "times.h"
#include "ui_test_support.h"

namespace {

// The simulated machine, but a data register write can be refused with an error code.
class TRefusingPlatform : public SimulatedPlatform {
  public:
    bool DeviceIoControl(LptHandle device, uint32_t controlCode, void* inBuffer, uint32_t inSize,
                         void* outBuffer, uint32_t outSize, uint32_t* bytesReturned) override {
        if (refuseWrites != 0 && controlCode == kLptWriteControlCode) {
            SetLastError(refuseWrites);
            return false;
        }
        return SimulatedPlatform::DeviceIoControl(device, controlCode, inBuffer, inSize, outBuffer,
                                                  outSize, bytesReturned);
    }
    uint32_t refuseWrites = 0;
};

// The main window on the real bell timer, over a clock that moves. Each test starts the
// clock more than a second before the tick it first waits for, so a slow start is no matter.
class BellTimerTest : public ::testing::Test {
  protected:
    void Start(const Timetable& timetable, const QTime& at) {
        form.reset();
        QFile::remove(QStringLiteral("Baza.db"));
        WriteDatabase(timetable);
        platform.SetPortPresent(0x378);
        platform.SetPortPresent(0x278);
        clock.Set(at);
        application = std::make_unique<TApplication>(dialogs, clock, TimeFormat::Russian(),
                                                     QStringLiteral("Zvonar"));
        form = std::make_unique<TForm1>(*application, platform);
    }
    static Timetable OneSlot(const char* time) {
        Timetable t;
        t.times.fill("7:00:00");
        t.times.at(0) = time;
        t.flags.at(0) = true;
        return t;
    }
    QString Label(const char* name) const {
        return form->findChild<QLabel*>(QString::fromLatin1(name))->text();
    }
    // Runs the event loop until the tick of this time text has run.
    bool WaitForTick(const QString& text) {
        QElapsedTimer waited;
        waited.start();
        while (Label("Label2") != text) {
            if (waited.elapsed() > 3000) {
                return false;
            }
            QTest::qWait(5);
        }
        return true;
    }
    // The window's thread stands still, as a stalled machine's would.
    static void Stall(int ms) { QThread::msleep(static_cast<unsigned long>(ms)); }
    bool On(uint16_t base = 0x378) const {
        return (platform.DataRegister(base) & kBellLineMask) != 0;
    }

    TWorkingFolder folder;
    TRefusingPlatform platform;
    TRecordingDialogs dialogs;
    TMovingClock clock;
    std::unique_ptr<TApplication> application;
    std::unique_ptr<TForm1> form;
};

TEST_F(BellTimerTest, AStallAcrossASlotRingsItLateUpToAMinute) {
    struct Case {
        int gap;          // seconds from the last tick before the stall to the first after
        QString wakesAt;  // that first tick
        QString endsAt;   // the stop tick that ends the late ring; "" for no ring
    };
    const Case cases[] = {
        {3, QStringLiteral("8:30:01"), QStringLiteral("8:30:11")},
        {15, QStringLiteral("8:30:13"), QStringLiteral("8:30:21")},
        {70, QStringLiteral("8:31:08"), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gap);
        Start(OneSlot("8:30:00"), QTime(8, 29, 56, 500));
        ASSERT_TRUE(WaitForTick(QStringLiteral("8:29:58")));
        // Three seconds of real stall; the rest of a longer one is the clock's jump.
        clock.Jump(c.gap - 3);
        Stall(3000);
        ASSERT_TRUE(WaitForTick(c.wakesAt));
        if (c.endsAt.isEmpty()) {
            EXPECT_FALSE(On());
            continue;
        }
        EXPECT_TRUE(On());
        EXPECT_EQ(Label("Label38"), c.endsAt);
        // On to the second before the stop tick; nothing ends the ring on the way.
        const QTime end = QTime::fromString(c.endsAt, QStringLiteral("H:mm:ss"));
        const QTime woke = QTime::fromString(c.wakesAt, QStringLiteral("H:mm:ss"));
        clock.Jump(static_cast<int>(woke.secsTo(end)) - 2);
        ASSERT_TRUE(WaitForTick(end.addSecs(-1).toString(QStringLiteral("H:mm:ss"))));
        EXPECT_TRUE(On());
        ASSERT_TRUE(WaitForTick(c.endsAt));
        EXPECT_FALSE(On());
    }
}

TEST_F(BellTimerTest, AClockSetBackAcrossASlotDoesNotRingItTwice) {
    Start(OneSlot("8:30:00"), QTime(8, 29, 58, 500));
    ASSERT_TRUE(WaitForTick(QStringLiteral("8:30:00")));
    EXPECT_TRUE(On());
    ASSERT_TRUE(WaitForTick(QStringLiteral("8:30:01")));
    EXPECT_FALSE(On());
    clock.Jump(-3);
    ASSERT_TRUE(WaitForTick(QStringLiteral("8:29:59")));
    ASSERT_TRUE(WaitForTick(QStringLiteral("8:30:00")));
    EXPECT_FALSE(On());
}

TEST_F(BellTimerTest, APortChangeMidRingEndsTheOldPortsRingAtItsStopTick) {
    // From 13:15:00 to the first tick from 13:15:10 on.
    Timetable t = OneSlot("7:00:00");
    t.times.at(12) = "13:15:00";
    t.flags.at(12) = true;
    Start(t, QTime(13, 14, 58, 500));
    ASSERT_TRUE(WaitForTick(QStringLiteral("13:15:00")));
    ASSERT_TRUE(On(0x378));
    form->findChild<QComboBox*>(QStringLiteral("ComboBox1"))->setCurrentIndex(1);
    clock.Jump(7);
    ASSERT_TRUE(WaitForTick(QStringLiteral("13:15:09")));
    EXPECT_TRUE(On(0x378));
    ASSERT_TRUE(WaitForTick(QStringLiteral("13:15:10")));
    EXPECT_FALSE(On(0x378));
    EXPECT_FALSE(On(0x278));
}

TEST_F(BellTimerTest, ARefusedSwitchIsReportedInOneBox) {
    Start(OneSlot("8:30:00"), QTime(8, 29, 58, 500));
    platform.refuseWrites = 31;
    ASSERT_TRUE(WaitForTick(QStringLiteral("8:30:00")));
    QCoreApplication::processEvents();
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_TRUE(dialogs.boxes[0].error);
    EXPECT_EQ(dialogs.boxes[0].text, QStringLiteral("Не удаётся записать порт $378,  код = 31."));
    EXPECT_FALSE(On());
}

// The journal's lines of this run, without the start line.
std::vector<TJournalEntry> JournalAfterStart(TForm1& form) {
    EXPECT_TRUE(form.Journal().Flush());
    std::vector<TJournalEntry> entries =
        TJournalFile(QStringLiteral("zvonar-journal.tsv")).ReadAll();
    EXPECT_FALSE(entries.empty());
    if (!entries.empty()) {
        EXPECT_EQ(entries.front().kind, journal_kind::kStart);
        entries.erase(entries.begin());
    }
    return entries;
}

TEST_F(BellTimerTest, TheJournalHoldsEachRingWithItsLatenessAndItsEnd) {
    struct Case {
        int late;        // seconds the first tick after the slot's own second comes late
        QString endsAt;  // the stop tick
    };
    const Case cases[] = {
        {0, QStringLiteral("8:30:01")},
        {13, QStringLiteral("8:30:21")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.late);
        QFile::remove(QStringLiteral("zvonar-journal.tsv"));
        Start(OneSlot("8:30:00"), QTime(8, 29, 56, 500));
        ASSERT_TRUE(WaitForTick(QStringLiteral("8:29:58")));
        if (c.late > 0) {
            clock.Jump(c.late + 2 - 3);
            Stall(3000);
        }
        const QTime rang = QTime(8, 30, 0).addSecs(c.late);
        const QTime end = QTime::fromString(c.endsAt, QStringLiteral("H:mm:ss"));
        ASSERT_TRUE(WaitForTick(rang.toString(QStringLiteral("H:mm:ss"))));
        clock.Jump(std::max(0, static_cast<int>(rang.secsTo(end)) - 2));
        ASSERT_TRUE(WaitForTick(c.endsAt));

        const std::vector<TJournalEntry> entries = JournalAfterStart(*form);
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(entries[0].kind, journal_kind::kRingOn);
        EXPECT_EQ(entries[0].columns,
                  (QStringList{"1", QStringLiteral("Основное"), "$378",
                               c.late > 0 ? QString::number(c.late) : QString(), ""}));
        EXPECT_EQ(WholeSecond(entries[0].at).time(), rang);
        EXPECT_EQ(entries[1].kind, journal_kind::kRingOff);
        EXPECT_EQ(entries[1].Column(TJournalEntry::kPort), QStringLiteral("$378"));
        EXPECT_EQ(WholeSecond(entries[1].at).time(), end);
    }
}

TEST_F(BellTimerTest, AFullDiskUnderTheJournalStillRingsAndShowsOneBox) {
    if (!QFile::exists(QStringLiteral("/dev/full"))) {
        GTEST_SKIP() << "no /dev/full here";
    }
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), QStringLiteral("zvonar-journal.tsv")));
    Start(OneSlot("8:30:00"), QTime(8, 29, 58, 500));
    ASSERT_TRUE(WaitForTick(QStringLiteral("8:30:00")));
    EXPECT_TRUE(On());
    ASSERT_TRUE(WaitForTick(QStringLiteral("8:30:01")));
    EXPECT_FALSE(On());
    // Flush periods go by, each failing again.
    ASSERT_TRUE(WaitForTick(QStringLiteral("8:30:04")));
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_TRUE(dialogs.boxes[0].error);
    EXPECT_TRUE(dialogs.boxes[0].text.startsWith(QStringLiteral("Журнал звонков не записывается")))
        << dialogs.boxes[0].text.toStdString();
    form->SwitchBellOffAtEnd();
    EXPECT_EQ(dialogs.boxes.size(), 1u);
}

}  // namespace
