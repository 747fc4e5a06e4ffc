#include "slot_grid.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <limits>

#include "form_layout.h"
#include "up_down.h"

namespace {

constexpr int kHourMax = 23;
constexpr int kMinuteMax = 59;
constexpr int kEditWidth = 25;
constexpr int kEditHeight = 21;
constexpr int kCheckBoxSize = 17;

// Where a slot stands on the page: the column of its group and its row.
struct SlotPlace {
    int hourLeft;
    int minuteLeft;
    int checkBoxLeft;
    int top;
};

SlotPlace PlaceOf(int slot) {
    // Left half: starts and ends of lessons 1-10; right half: of lessons 11-20.
    struct Group {
        int hourLeft, minuteLeft, checkBoxLeft;
    };
    static constexpr std::array<Group, 4> kGroups = {{
        {56, 112, 168},   // slots 1-10
        {376, 432, 488},  // slots 11-20
        {200, 256, 312},  // slots 21-30
        {520, 584, 640},  // slots 31-40
    }};
    const Group& group = kGroups.at(static_cast<size_t>((slot - 1) / 10));
    const int row = (slot - 1) % 10;
    return {group.hourLeft, group.minuteLeft, group.checkBoxLeft, 40 + 24 * row};
}

}  // namespace

void TSlotGrid::CreateLabels(QWidget* page) {
    int number = 0;
    const auto add = [&](int left, int top, const QString& text) {
        auto* label = new QLabel(text, page);
        label->setObjectName(QStringLiteral("EditorLabel%1").arg(++number));
        label->move(left, top);
        label->adjustSize();
        return label;
    };
    add(56, 8, QStringLiteral("Начало занятия"));
    add(376, 8, QStringLiteral("Начало занятия"));
    add(200, 8, QStringLiteral("Конец занятия"));
    add(528, 8, QStringLiteral("Конец занятия"));
    add(64, 24, QStringLiteral("Час"));
    add(120, 24, QStringLiteral("Мин"));
    for (const int left : {160, 304, 480, 632}) {
        add(left, 24, QStringLiteral("Вкл."));
    }

    QFont lessonFont = page->font();
    lessonFont.setBold(true);
    lessonFont.setPixelSize(16);
    for (int lesson = 1; lesson <= 20; ++lesson) {
        const int row = (lesson - 1) % 10;
        const int left = lesson > 10 ? 344 : (lesson == 10 ? 24 : 32);
        QLabel* label = add(left, 40 + 24 * row, QStringLiteral("%1.").arg(lesson));
        label->setFont(lessonFont);
        SetTextColor(label, Qt::red);
        label->adjustSize();
    }
}

TSlotGrid::TSlotGrid(QWidget* page, const BoxMaker& makeBox) {
    for (int n = 1; n <= 2 * kSlots; ++n) {
        const int slot = (n + 1) / 2;
        const bool hour = n % 2 == 1;
        const SlotPlace place = PlaceOf(slot);
        auto* edit = new QLineEdit(QStringLiteral("0"), page);
        edit->setObjectName(QStringLiteral("Edit%1").arg(n));
        edit->setGeometry(hour ? place.hourLeft : place.minuteLeft, place.top, kEditWidth,
                          kEditHeight);
        // Any text at all: only the save judges what the edits hold.
        edit->setMaxLength(std::numeric_limits<int>::max());
        edits_.at(static_cast<size_t>(n - 1)) = edit;

        auto* upDown = new TUpDown(edit, hour ? kHourMax : kMinuteMax, page);
        upDown->setObjectName(QStringLiteral("UpDown%1").arg(n));
        upDowns_.at(static_cast<size_t>(n - 1)) = upDown;
    }

    for (int slot = 1; slot <= kSlots; ++slot) {
        const SlotPlace place = PlaceOf(slot);
        QCheckBox* box = makeBox(slot, page);
        box->setGeometry(place.checkBoxLeft, place.top, kCheckBoxSize, kCheckBoxSize);
        boxes_.at(static_cast<size_t>(slot - 1)) = box;
    }

    QWidget* previous = edits_.front();
    for (QWidget* next : edits_) {
        if (next != previous) {
            QWidget::setTabOrder(previous, next);
        }
        previous = next;
    }
    for (QWidget* next : boxes_) {
        QWidget::setTabOrder(previous, next);
        previous = next;
    }
}

void TSlotGrid::Show(int slot, const TSlotEntry& entry) {
    Edit(2 * slot - 1)->setText(entry.Hour);
    Edit(2 * slot)->setText(entry.Minute);
}

TSlotEntries TSlotGrid::Entries() const {
    TSlotEntries entries;
    for (int slot = 1; slot <= kSlots; ++slot) {
        entries.at(static_cast<size_t>(slot - 1)) = {Edit(2 * slot - 1)->text(),
                                                     Edit(2 * slot)->text()};
    }
    return entries;
}

void TSlotGrid::SetTakesInput(bool takes) {
    for (size_t i = 0; i < kEdits; ++i) {
        edits_.at(i)->setEnabled(takes);
        upDowns_.at(i)->setEnabled(takes);
    }
    for (QCheckBox* box : boxes_) {
        box->setEnabled(takes);
    }
}
