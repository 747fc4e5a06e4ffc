#include "schedule_editor.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <limits>

#include "ado_table.h"
#include "application.h"
#include "data_source.h"
#include "database_error.h"
#include "db_check_box.h"
#include "form_layout.h"
#include "up_down.h"
#include "write_transaction.h"

namespace {

constexpr int kHourMax = 23;
constexpr int kMinuteMax = 59;
constexpr int kEditWidth = 25;
constexpr int kEditHeight = 21;
constexpr int kCheckBoxSize = 17;

// Where a slot stands on the tab: the column of its group and its row.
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

QString FieldName(const char* prefix, int slot) {
    return QLatin1String(prefix) + QString::number(slot);
}

}  // namespace

TScheduleEditor::TScheduleEditor(QWidget* tabSheet, TDataSource& flagsSource,
                                 TApplication& application, QObject* parent)
    : QObject(parent), application_(application) {
    CreateLabels(tabSheet);

    // Created in focus order: the button, Edit1..Edit80, then the check boxes.
    button_ = new QPushButton(QStringLiteral("Записать"), tabSheet);
    button_->setObjectName(QStringLiteral("Button1"));
    button_->setGeometry(264, 384, 153, 25);

    for (int n = 1; n <= 2 * kSlots; ++n) {
        const int slot = (n + 1) / 2;
        const bool hour = n % 2 == 1;
        const SlotPlace place = PlaceOf(slot);
        auto* edit = new QLineEdit(QStringLiteral("0"), tabSheet);
        edit->setObjectName(QStringLiteral("Edit%1").arg(n));
        edit->setGeometry(hour ? place.hourLeft : place.minuteLeft, place.top, kEditWidth,
                          kEditHeight);
        // Any text at all: only the save judges what the edits hold.
        edit->setMaxLength(std::numeric_limits<int>::max());
        edits_.at(static_cast<size_t>(n - 1)) = edit;

        auto* upDown = new TUpDown(edit, hour ? kHourMax : kMinuteMax, tabSheet);
        upDown->setObjectName(QStringLiteral("UpDown%1").arg(n));
        upDowns_.at(static_cast<size_t>(n - 1)) = upDown;
    }

    for (int slot = 1; slot <= kSlots; ++slot) {
        const SlotPlace place = PlaceOf(slot);
        auto* box = new TDBCheckBox(flagsSource, FieldName("r", slot), application_, tabSheet);
        box->setObjectName(QStringLiteral("DBCheckBox%1").arg(slot));
        box->setGeometry(place.checkBoxLeft, place.top, kCheckBoxSize, kCheckBoxSize);
        checkBoxes_.at(static_cast<size_t>(slot - 1)) = box;
    }

    QWidget* previous = button_;
    for (QWidget* next : edits_) {
        QWidget::setTabOrder(previous, next);
        previous = next;
    }
    for (QWidget* next : checkBoxes_) {
        QWidget::setTabOrder(previous, next);
        previous = next;
    }
}

TScheduleEditor::~TScheduleEditor() = default;

void TScheduleEditor::CreateLabels(QWidget* tabSheet) {
    int number = 0;
    const auto add = [&](int left, int top, const QString& text) {
        auto* label = new QLabel(text, tabSheet);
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

    QFont lessonFont = tabSheet->font();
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

void TScheduleEditor::Load(TADOTable& times) {
    // A short or empty stored text shows just the characters it has (an empty one leaves
    // both edits empty), and the load goes on with the next slot; a store error ends it at
    // the slot that failed.
    for (int slot = 1; slot <= kSlots; ++slot) {
        const TSlotEntry entry = SplitStoredTime(QString::fromStdString(
            times.FieldByName(FieldName("z", slot).toStdString()).AsString()));
        Edit(2 * slot - 1)->setText(entry.Hour);
        Edit(2 * slot)->setText(entry.Minute);
    }
}

TSlotEntries TScheduleEditor::Entries() const {
    TSlotEntries entries;
    for (int slot = 1; slot <= kSlots; ++slot) {
        entries.at(static_cast<size_t>(slot - 1)) = {Edit(2 * slot - 1)->text(),
                                                     Edit(2 * slot)->text()};
    }
    return entries;
}

void TScheduleEditor::Save(TADOTable& times, TADOTable& flags) {
    if (Saving()) {
        return;
    }
    sinceClick_.start();
    // Every entry is converted before anything is written, so a bad one changes nothing.
    const TSlotTimeTexts texts = ConvertEntries(Entries(), application_.CurrentTimeFormat());

    auto write = std::make_unique<TWriteTransaction>(times.Connection());
    try {
        times.Edit();
        for (int slot = 1; slot <= kSlots; ++slot) {
            times.FieldByName(FieldName("Z", slot).toStdString())
                .SetAsString(texts.at(static_cast<size_t>(slot - 1)));
        }
        write->Add(times.PendingPost());
    } catch (...) {
        times.Cancel();
        throw;
    }
    // The times wait out of edit state, as they were: the bell timer's Next would post them,
    // and until the file has them they must not ring.
    times.Cancel();

    // Committed on every save: the check boxes' changes are held in the open table, and stay
    // held there, ringing, when the save is refused. No tick ever posts this table.
    flags.Edit();
    write->Add(flags.PendingPost());

    write_ = std::move(write);
    TryWrite();
}

void TScheduleEditor::TryWrite() {
    try {
        write_->Try();
    } catch (const EDatabaseBusy&) {
        const qint64 left = kSaveDeadlineMs - sinceClick_.elapsed();
        if (left > 0) {
            if (!waiting_) {
                waiting_ = true;
                SetTakesInput(false);
            }
            QTimer::singleShot(std::min<qint64>(kSaveRetryMs, left), this,
                               &TScheduleEditor::RetryWrite);
            return;
        }
        EndSave();
        throw;
    } catch (...) {
        EndSave();
        throw;
    }
    EndSave();
    emit Saved();
}

void TScheduleEditor::RetryWrite() {
    if (Saving()) {
        application_.Guard([this] { TryWrite(); });
    }
}

void TScheduleEditor::AbandonSave() {
    if (Saving()) {
        EndSave();
    }
}

void TScheduleEditor::EndSave() {
    // The transaction goes first: a refused one rolls back before the box shows.
    write_.reset();
    if (waiting_) {
        waiting_ = false;
        SetTakesInput(true);
    }
}

void TScheduleEditor::SetTakesInput(bool takes) {
    if (!takes) {
        // Taken from the control first, so that disabling it sends the focus nowhere else:
        // keys typed meanwhile must not land in the port box.
        QWidget* focus = button_->window()->focusWidget();
        if (focus != nullptr && focus->parentWidget() == button_->parentWidget()) {
            focusBeforeWait_ = focus;
            focus->clearFocus();
        }
    }
    button_->setEnabled(takes);
    for (size_t i = 0; i < kEdits; ++i) {
        edits_.at(i)->setEnabled(takes);
        upDowns_.at(i)->setEnabled(takes);
    }
    for (TDBCheckBox* box : checkBoxes_) {
        box->setEnabled(takes);
    }
    if (takes && focusBeforeWait_ != nullptr) {
        if (button_->window()->focusWidget() == nullptr) {
            focusBeforeWait_->setFocus(Qt::OtherFocusReason);
        }
        focusBeforeWait_ = nullptr;
    }
}
