// A refused "Записать" followed by a school day's ticks: whatever made the save fail, every
// enabled slot still rings at its second, no tick waits on the file, the file stays as it
// was until a save succeeds, and the failure shows one box.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cstdlib>
#include <functional>

#include "ado_table.h"
#include "db_check_box.h"
#include "lock_holder.h"
#include "safety_support.h"
#include "schedule_editor.h"
#include "tick_error_reporter.h"
#include "ui_test_support.h"

namespace {

constexpr uint16_t k3BC = 0x3BC;

// What makes the save fail, and what ends it so the next save can succeed.
struct Refusal {
    const char* name;
    std::function<bool()> begin;  // false: this machine cannot make the fault
    std::function<void()> end;
    const char* message;
    bool recovers;  // a later save can succeed
};

// The working folder read-only; root writes through permissions, so it takes the immutable
// attribute there.
bool SetFolderReadOnly(bool readOnly) {
    if (geteuid() == 0) {
        return std::system(readOnly ? "chattr +i . 2>/dev/null" : "chattr -i .") == 0;
    }
    return QFile::setPermissions(QStringLiteral("."),
                                 readOnly ? QFile::ReadOwner | QFile::ExeOwner
                                          : QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

class RefusedSaveFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        // Slot k at 8:k:00 (minute k), slots 1-39 enabled; slot 40 is ticked only on screen.
        Timetable t;
        for (size_t i = 0; i < 40; ++i) {
            t.times.at(i) =
                "8:" + std::string(i + 1 < 10 ? "0" : "") + std::to_string(i + 1) + ":00";
            t.flags.at(i) = i < 39;
        }
        WriteDatabase(t);
        program = std::make_unique<TProgramFixture>(false);
        program->platform.SetPortPresent(k3BC, 0x00);
        program->Create();
    }

    // A failed test must not leave the folder unremovable.
    void TearDown() override { SetFolderReadOnly(false); }

    TScheduleEditor& Editor() const { return program->form->Editor(); }

    // One slot's ring: on at its second, off at the stop tick; no tick waits on the file.
    void ExpectRing(int slot) {
        const auto tick = [this, slot](int second) {
            program->SetTime(8, slot, second);
            QElapsedTimer elapsed;
            elapsed.start();
            program->form->Timer1Timer();
            // Far below the store's 3 s busy timeout: the tick did not wait on the lock.
            EXPECT_LT(elapsed.elapsed(), 1000) << "slot " << slot;
        };
        tick(0);
        EXPECT_EQ(program->platform.DataRegister(k3BC), 0x04) << "slot " << slot;
        tick(1);
        EXPECT_EQ(program->platform.DataRegister(k3BC), 0x00) << "slot " << slot;
    }

    TWorkingFolder folder;
    std::unique_ptr<TProgramFixture> program;
    std::unique_ptr<TLockHolder> holder;
};

class RefusedSaveTest : public RefusedSaveFixture, public ::testing::WithParamInterface<int> {};

TEST_P(RefusedSaveTest, EverySlotRingsAndTheFileStaysAsItWasUntilASaveSucceeds) {
    const Refusal refusals[] = {
        {"another program's write lock",
         [this] {
             holder = std::make_unique<TLockHolder>("Baza.db");
             return true;
         },
         [this] { holder.reset(); }, "database is locked.", true},
        {"the folder read-only", [] { return SetFolderReadOnly(true); },
         [] { SetFolderReadOnly(false); }, nullptr, true},
        {"the file deleted",
         [] {
             QFile::copy(QStringLiteral("Baza.db"), QStringLiteral("kept.db"));
             return QFile::remove(QStringLiteral("Baza.db"));
         },
         [] {}, nullptr, false},
    };
    const Refusal& refusal = refusals[GetParam()];
    SCOPED_TRACE(refusal.name);

    // Tab away from the box after ticking it: the open table then holds the new flag.
    QTest::mouseClick(Editor().DBCheckBox(40), Qt::LeftButton);
    Editor().Edit(1)->setText(QStringLiteral("9"));
    Editor().Button1()->setFocus();
    const std::string before = FileBytes("Baza.db");

    if (!refusal.begin()) {
        GTEST_SKIP() << "cannot make the fault here: " << refusal.name;
    }
    QTest::mouseClick(Editor().Button1(), Qt::LeftButton);
    // A busy file is tried again from the event loop until the save's time is up.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Editor().Saving(); }, 10'000));
    ASSERT_EQ(program->dialogs.boxes.size(), 1u);
    if (refusal.message != nullptr) {
        EXPECT_EQ(program->dialogs.boxes[0].text, QString::fromLatin1(refusal.message));
    }
    EXPECT_EQ(program->form->Times().State(), TDataSetState::Browse);
    EXPECT_EQ(program->form->Times().FieldByName("z1").AsString(), "8:01:00");
    EXPECT_EQ(Editor().Edit(1)->text(), QStringLiteral("9"));

    for (int slot = 1; slot <= 40; ++slot) {
        ExpectRing(slot);
    }
    refusal.end();
    ExpectRing(1);
    EXPECT_EQ(program->dialogs.boxes.size(), 1u)
        << program->dialogs.boxes.back().text.toStdString();
    if (refusal.recovers) {
        EXPECT_EQ(FileBytes("Baza.db"), before);
        QTest::mouseClick(Editor().Button1(), Qt::LeftButton);
        EXPECT_EQ(program->dialogs.boxes.size(), 1u);
        EXPECT_NE(FileBytes("Baza.db"), before);
        EXPECT_EQ(program->form->Times().FieldByName("z1").AsString(), "9:01:00");
    }
}

INSTANTIATE_TEST_SUITE_P(Refusals, RefusedSaveTest, ::testing::Values(0, 1, 2));

}  // namespace
