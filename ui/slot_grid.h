#pragma once

#include <QString>
#include <array>
#include <functional>

#include "entry_rules.h"

class QCheckBox;
class QLineEdit;
class QWidget;
class TUpDown;

// The 40 slots of a timetable as the editing form lays them out on a page: an hour edit, a
// minute edit, their up-downs and a check box for each, in the two halves of 20 lessons.
class TSlotGrid {
  public:
    static constexpr int kSlots = kEntrySlots;
    static constexpr size_t kEdits = 2 * size_t{kSlots};
    using BoxMaker = std::function<QCheckBox*(int slot, QWidget* page)>;

    // The column headings and lesson numbers; made before anything that comes first in the
    // page's focus order.
    static void CreateLabels(QWidget* page);
    // Edit1..Edit80 with UpDown1..UpDown80, then the check boxes that makeBox gives, in that
    // focus order.
    TSlotGrid(QWidget* page, const BoxMaker& makeBox);

    // The hour edit of slot k is 2k - 1, its minute edit 2k.
    QLineEdit* Edit(int number) const { return edits_.at(static_cast<size_t>(number - 1)); }
    TUpDown* UpDown(int number) const { return upDowns_.at(static_cast<size_t>(number - 1)); }
    QCheckBox* Box(int slot) const { return boxes_.at(static_cast<size_t>(slot - 1)); }

    void Show(int slot, const TSlotEntry& entry);
    TSlotEntries Entries() const;
    void SetTakesInput(bool takes);

  private:
    std::array<QLineEdit*, kEdits> edits_{};
    std::array<TUpDown*, kEdits> upDowns_{};
    std::array<QCheckBox*, kSlots> boxes_{};
};
