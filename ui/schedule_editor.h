#pragma once

#include <QObject>
#include <array>

class QLineEdit;
class QPushButton;
class QWidget;
class TADOTable;
class TDataSource;

// The timetable editor on the second tab: 40 slots of an hour edit, a minute edit, their
// up-downs and a check box bound to the slot's enable flag, and the button "Записать".
// The controls are children of the tab; the main window owns them through it.
class TScheduleEditor : public QObject {
    Q_OBJECT

  public:
    static constexpr int kSlots = 40;

    TScheduleEditor(QWidget* tabSheet, TDataSource& flagsSource, QObject* parent = nullptr);

    // Fills the 80 edits from the stored times; throws what the store throws.
    void Load(TADOTable& times);
    // Checks all 40 entries, then writes the times and commits the flags; throws.
    void Save(TADOTable& times, TADOTable& flags);

    QPushButton* Button1() const { return button_; }
    // Edit1 .. Edit80.
    QLineEdit* Edit(int number) const { return edits_.at(static_cast<size_t>(number - 1)); }

  private:
    std::array<QLineEdit*, 2 * kSlots> edits_{};
    QPushButton* button_ = nullptr;
};
