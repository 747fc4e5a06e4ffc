#pragma once

#include <QWidget>
#include <map>
#include <optional>

#include "entry_rules.h"
#include "school_year.h"
#include "slot_grid.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTableWidget;
class QTimer;
class TADOConnection;
class TADOTable;
class TApplication;
class TSaveRetry;
class TTodaysTimetable;

// "Расписания и календарь": the further timetables, the week plan, the calendar and the
// manual ring's length, edited as a draft and saved whole. Timetable 1 is edited on the main
// window's editing tab; here it is only chosen.
class TPlanWindow : public QWidget {
    Q_OBJECT

  public:
    TPlanWindow(TApplication& application, TADOConnection& connection, TADOTable& times,
                TADOTable& flags, TTodaysTimetable& todays, QWidget* parent = nullptr);

    // Shows the plan the bell rings by, dropping what was not saved.
    void Reload();
    // Checks the whole draft (the entries of every timetable, then the plan), then writes it
    // in one transaction; a busy file is tried again from the event loop, as on the editing
    // tab. Ignored while a save is going on.
    void Save();
    bool Saving() const;
    void AbandonSave();
    // Says which timetable rings today and when next.
    void ShowToday();

    void AddClick();
    void RenameClick();
    void CopyClick();
    void RemoveClick();
    void AddRangeClick();
    void RemoveRangeClick();

  signals:
    void Saved();

  private:
    void CreateTimetablePart(QWidget* body);
    QWidget* CreateWeekPart(QWidget* body);
    QWidget* CreateCalendarPart(QWidget* body);
    void FillList(int selected);
    void RefreshChoices();
    void FillChoices(QComboBox* box, std::optional<int> selected, bool withNone) const;
    void AddRange(const CalendarEntry& entry);
    int SelectedTimetable() const;
    // The grid shows this timetable's entries; the shown one's go back into the draft first.
    void ShowTimetable(int id);
    void KeepShown();
    // The draft with the week, the calendar and the length as the controls hold them.
    SchoolYear Collected();
    TimetableRecord StoredMainTimetable() const;
    void SetTakesInput(bool takes);

    TApplication& application_;
    TADOConnection& connection_;
    TADOTable& times_;
    TADOTable& flags_;
    TTodaysTimetable& todays_;

    // The timetables' names and flags; their times are in entries_ until the save.
    SchoolYear draft_;
    std::map<int, TSlotEntries> entries_;
    int shown_ = kMainTimetable;

    QWidget* body_ = nullptr;
    QLabel* TodayLabel = nullptr;
    QListWidget* TimetableList = nullptr;
    QLineEdit* NameEdit = nullptr;
    QPushButton* AddButton = nullptr;
    QPushButton* RenameButton = nullptr;
    QComboBox* CopyFromBox = nullptr;
    QPushButton* CopyButton = nullptr;
    QPushButton* RemoveButton = nullptr;
    QStackedWidget* SlotPages = nullptr;
    QWidget* GridPage = nullptr;
    std::optional<TSlotGrid> grid_;
    std::array<QComboBox*, 7> weekBoxes_{};
    QTableWidget* CalendarGrid = nullptr;
    QPushButton* AddRangeButton = nullptr;
    QPushButton* RemoveRangeButton = nullptr;
    QSpinBox* ManualRingSeconds = nullptr;
    QPushButton* SaveButton = nullptr;
    QTimer* todayTimer_ = nullptr;
    TSaveRetry* retry_ = nullptr;
};
