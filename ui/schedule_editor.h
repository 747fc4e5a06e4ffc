#pragma once

#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>

#include "entry_rules.h"
#include "save_retry.h"
#include "slot_grid.h"

class QLineEdit;
class QPushButton;
class QWidget;
class TADOTable;
class TApplication;
class TDataSource;
class TDBCheckBox;
class TUpDown;
class TWriteTransaction;

// The timetable editor on the second tab: 40 slots of an hour edit, a minute edit, their
// up-downs and a check box bound to the slot's enable flag, and the button "Записать".
// The controls are children of the tab; the main window owns them through it.
class TScheduleEditor : public QObject {
    Q_OBJECT

  public:
    static constexpr int kSlots = kEntrySlots;
    static constexpr size_t kEdits = 2 * size_t{kSlots};
    // A save that finds the file held by another program tries again this often, until this
    // long after the click.
    static constexpr int kSaveRetryMs = TSaveRetry::kRetryMs;
    static constexpr int kSaveDeadlineMs = TSaveRetry::kDeadlineMs;

    TScheduleEditor(QWidget* tabSheet, TDataSource& flagsSource, TApplication& application,
                    QObject* parent = nullptr);
    ~TScheduleEditor() override;

    // Fills the 80 edits from the stored times; throws what the store throws, leaving the
    // slots from the failing one on as they were.
    void Load(TADOTable& times);
    // Checks all 40 entries (throws on the first bad one), then writes the times and the
    // flags in one transaction. When another program holds the file the save goes on from
    // the event loop, with the controls taking no input, until it is written or the time is
    // up; a refusal then shows its box. Ignored while a save is going on.
    void Save(TADOTable& times, TADOTable& flags);
    bool Saving() const { return write_ != nullptr; }
    // Ends a save that is going on, writing nothing: for the end of the program.
    void AbandonSave();

    QPushButton* Button1() const { return button_; }

  signals:
    // The timetable is in the file.
    void Saved();

  public:
    // Edit1 .. Edit80: the hour edit of slot k is 2k - 1, its minute edit 2k.
    QLineEdit* Edit(int number) const { return grid_->Edit(number); }
    TUpDown* UpDown(int number) const { return grid_->UpDown(number); }
    TDBCheckBox* DBCheckBox(int slot) const;

  private:
    void SetTakesInput(bool takes);

    TApplication& application_;
    QPushButton* button_ = nullptr;
    std::optional<TSlotGrid> grid_;

    std::unique_ptr<TWriteTransaction> write_;
    TSaveRetry* retry_ = nullptr;
    QPointer<QWidget> focusBeforeWait_;
};
