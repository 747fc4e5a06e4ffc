#pragma once

#include <QObject>
#include <array>

#include "entry_rules.h"

class QLineEdit;
class QPushButton;
class QWidget;
class TADOTable;
class TApplication;
class TDataSource;
class TDBCheckBox;
class TUpDown;

// The timetable editor on the second tab: 40 slots of an hour edit, a minute edit, their
// up-downs and a check box bound to the slot's enable flag, and the button "Записать".
// The controls are children of the tab; the main window owns them through it.
class TScheduleEditor : public QObject {
    Q_OBJECT

  public:
    static constexpr int kSlots = kEntrySlots;
    static constexpr size_t kEdits = 2 * size_t{kSlots};

    TScheduleEditor(QWidget* tabSheet, TDataSource& flagsSource, TApplication& application,
                    QObject* parent = nullptr);

    // Fills the 80 edits from the stored times; throws what the store throws, leaving the
    // slots from the failing one on as they were.
    void Load(TADOTable& times);
    // Checks all 40 entries, then writes the times and commits the flags; throws.
    void Save(TADOTable& times, TADOTable& flags);

    QPushButton* Button1() const { return button_; }

  signals:
    // The timetable is in the file.
    void Saved();

  public:
    // Edit1 .. Edit80: the hour edit of slot k is 2k - 1, its minute edit 2k.
    QLineEdit* Edit(int number) const { return edits_.at(static_cast<size_t>(number - 1)); }
    TUpDown* UpDown(int number) const { return upDowns_.at(static_cast<size_t>(number - 1)); }
    TDBCheckBox* DBCheckBox(int slot) const {
        return checkBoxes_.at(static_cast<size_t>(slot - 1));
    }

  private:
    void CreateLabels(QWidget* tabSheet);
    TSlotEntries Entries() const;

    TApplication& application_;
    QPushButton* button_ = nullptr;
    std::array<QLineEdit*, kEdits> edits_{};
    std::array<TUpDown*, kEdits> upDowns_{};
    std::array<TDBCheckBox*, kSlots> checkBoxes_{};
};
