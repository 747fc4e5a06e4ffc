/*
 * Builds the timetables and calendar window and edits the school year as a draft. Reload copies
 * the current plan into draft_, splits its timetables' times into typed texts in entries_, and
 * fills the controls from both. shown_ names the timetable whose texts are in the grid, and
 * KeepShown must bring them back into the draft before the grid is given others. The week and the
 * calendar live in their controls until Collected reads them. Save converts the typed texts and
 * hands the finished plan to retry_, while a one-second timer refreshes the line about today.
 */
#include "plan_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "ado_table.h"
#include "application.h"
#include "clock.h"
#include "convert_error.h"
#include "database_error.h"
#include "fonts.h"
#include "next_bell.h"
#include "plan_timetables.h"
#include "save_retry.h"
#include "todays_timetable.h"

namespace {

// The item data of the choice without bells, standing for an empty optional. A timetable with the
// id 0 could not be told from it.
constexpr int kNoBells = 0;
const QString kDateShown = QStringLiteral("dd.MM.yyyy");

enum CalendarColumn { kFirstColumn, kLastColumn, kTimetableColumn };

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

QDate ShownDate(std::chrono::year_month_day date) {
    return {static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
            static_cast<int>(static_cast<unsigned>(date.day()))};
}

// A box with no current item gives an invalid QVariant, which toInt turns into 0, so it too counts
// as no bells.
std::optional<int> ChosenTimetable(const QComboBox* box) {
    const int id = box->currentData().toInt();
    return id == kNoBells ? std::nullopt : std::optional(id);
}

// Made without a parent: AddRange hands it to setCellWidget, which gives the table ownership.
QDateEdit* NewDateEdit(const QDate& date) {
    auto* edit = new QDateEdit(date);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(kDateShown);
    return edit;
}

TSlotEntries BlankEntries() {
    TSlotEntries entries;
    entries.fill({QStringLiteral("0"), QStringLiteral("00")});
    return entries;
}

TSlotEntries EntriesOf(const TimetableRecord& record) {
    TSlotEntries entries;
    for (size_t k = 0; k < entries.size(); ++k) {
        entries.at(k) = SplitStoredTime(Text(record.Times.at(k)));
    }
    return entries;
}

}  // namespace

TPlanWindow::TPlanWindow(TApplication& application, TADOConnection& connection, TADOTable& times,
                         TADOTable& flags, TTodaysTimetable& todays, QWidget* parent)
    : QWidget(parent, Qt::Window),
      application_(application),
      connection_(connection),
      times_(times),
      flags_(flags),
      todays_(todays) {
    setObjectName(QStringLiteral("PlanWindow"));
    setWindowTitle(QStringLiteral("Расписания и календарь"));
    setFont(MsSansSerif(8));

    // All the controls sit on body_, so SetTakesInput can switch them off with one call while the
    // window itself stays enabled.
    body_ = new QWidget(this);
    body_->setObjectName(QStringLiteral("PlanBody"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(body_);

    TodayLabel = new QLabel(body_);
    TodayLabel->setObjectName(QStringLiteral("TodayLabel"));
    TodayLabel->setFont(MsSansSerif(10, true));

    // Must be set before CreateTimetablePart, which adds its group through body->layout() and
    // would meet a null pointer there.
    auto* layout = new QVBoxLayout(body_);
    layout->addWidget(TodayLabel);
    CreateTimetablePart(body_);
    auto* lower = new QHBoxLayout;
    lower->addWidget(CreateWeekPart(body_));
    lower->addWidget(CreateCalendarPart(body_), 1);
    auto* bottom = new QHBoxLayout;
    auto* secondsLabel = new QLabel(QStringLiteral("«Подать звонок» звенит, секунд:"), body_);
    ManualRingSeconds = new QSpinBox(body_);
    ManualRingSeconds->setObjectName(QStringLiteral("ManualRingSeconds"));
    // The plan's own bounds: a length read from the file is shown, and saved, as it is.
    ManualRingSeconds->setRange(1, SchoolYear::kLongestManualRing);
    secondsLabel->setBuddy(ManualRingSeconds);
    SaveButton = new QPushButton(QStringLiteral("Записать"), body_);
    SaveButton->setObjectName(QStringLiteral("SaveButton"));
    bottom->addWidget(secondsLabel);
    bottom->addWidget(ManualRingSeconds);
    bottom->addStretch();
    bottom->addWidget(SaveButton);
    layout->addLayout(lower);
    layout->addLayout(bottom);

    retry_ = new TSaveRetry(
        application_, [this](bool takes) { SetTakesInput(takes); }, this);
    connect(retry_, &TSaveRetry::Saved, this, [this] {
        ShowToday();
        emit Saved();
    });
    // The handlers refuse by throwing EPlanRefused or EConvertError. Guard stands between them and
    // Qt's event loop, through which an exception must not pass.
    connect(SaveButton, &QPushButton::clicked, this,
            [this] { application_.Guard([this] { Save(); }); });

    // The line moves on with the clock while the window is open.
    todayTimer_ = new QTimer(this);
    todayTimer_->setInterval(1000);
    connect(todayTimer_, &QTimer::timeout, this,
            [this] { application_.Guard([this] { ShowToday(); }); });
    todayTimer_->start();
}

void TPlanWindow::CreateTimetablePart(QWidget* body) {
    auto* group = new QGroupBox(QStringLiteral("Расписания"), body);
    group->setObjectName(QStringLiteral("TimetablesGroup"));

    TimetableList = new QListWidget(group);
    TimetableList->setObjectName(QStringLiteral("TimetableList"));
    TimetableList->setFixedWidth(180);
    NameEdit = new QLineEdit(group);
    NameEdit->setObjectName(QStringLiteral("NameEdit"));
    NameEdit->setPlaceholderText(QStringLiteral("Название"));
    AddButton = new QPushButton(QStringLiteral("Добавить"), group);
    AddButton->setObjectName(QStringLiteral("AddButton"));
    RenameButton = new QPushButton(QStringLiteral("Переименовать"), group);
    RenameButton->setObjectName(QStringLiteral("RenameButton"));
    CopyFromBox = new QComboBox(group);
    CopyFromBox->setObjectName(QStringLiteral("CopyFromBox"));
    CopyButton = new QPushButton(QStringLiteral("Копировать из:"), group);
    CopyButton->setObjectName(QStringLiteral("CopyButton"));
    RemoveButton = new QPushButton(QStringLiteral("Удалить"), group);
    RemoveButton->setObjectName(QStringLiteral("RemoveButton"));

    SlotPages = new QStackedWidget(group);
    SlotPages->setObjectName(QStringLiteral("SlotPages"));
    auto* note = new QLabel(QStringLiteral("Основное расписание правится на закладке\n"
                                           "«Редактирование звонков» главного окна."),
                            SlotPages);
    note->setObjectName(QStringLiteral("MainNote"));
    note->setAlignment(Qt::AlignCenter);
    // Added first, so the note is page 0, the index ShowTimetable falls back to.
    SlotPages->addWidget(note);
    // The editing tab's form, at its size and in its font.
    GridPage = new QWidget(SlotPages);
    GridPage->setObjectName(QStringLiteral("GridPage"));
    GridPage->setFont(MsSansSerif(8, true));
    GridPage->setFixedSize(670, 285);
    TSlotGrid::CreateLabels(GridPage);
    // Plain check boxes serve here, as the flags belong to the draft until the save and KeepShown
    // reads them out.
    grid_.emplace(GridPage, [](int slot, QWidget* page) {
        auto* box = new QCheckBox(page);
        box->setObjectName(QStringLiteral("CheckBox%1").arg(slot));
        return box;
    });
    SlotPages->addWidget(GridPage);

    auto* controls = new QGridLayout;
    controls->addWidget(NameEdit, 0, 0, 1, 2);
    controls->addWidget(AddButton, 1, 0);
    controls->addWidget(RenameButton, 1, 1);
    controls->addWidget(CopyButton, 2, 0);
    controls->addWidget(CopyFromBox, 2, 1);
    controls->addWidget(RemoveButton, 3, 0);
    auto* left = new QVBoxLayout;
    left->addWidget(TimetableList, 1);
    left->addLayout(controls);
    auto* layout = new QHBoxLayout(group);
    layout->addLayout(left);
    layout->addWidget(SlotPages, 1);
    body->layout()->addWidget(group);

    // FillList blocks this signal while it rebuilds the list and calls ShowTimetable itself.
    connect(TimetableList, &QListWidget::currentRowChanged, this,
            [this] { application_.Guard([this] { ShowTimetable(SelectedTimetable()); }); });
    connect(AddButton, &QPushButton::clicked, this,
            [this] { application_.Guard([this] { AddClick(); }); });
    connect(RenameButton, &QPushButton::clicked, this,
            [this] { application_.Guard([this] { RenameClick(); }); });
    connect(CopyButton, &QPushButton::clicked, this,
            [this] { application_.Guard([this] { CopyClick(); }); });
    connect(RemoveButton, &QPushButton::clicked, this,
            [this] { application_.Guard([this] { RemoveClick(); }); });
}

QWidget* TPlanWindow::CreateWeekPart(QWidget* body) {
    auto* group = new QGroupBox(QStringLiteral("Неделя"), body);
    group->setObjectName(QStringLiteral("WeekGroup"));
    auto* layout = new QGridLayout(group);
    // Index day means the same weekday in weekBoxes_, kWeekdayNames and draft_.Week, while the
    // object names count from 1. The boxes stay empty until RefreshChoices fills them.
    for (size_t day = 0; day < weekBoxes_.size(); ++day) {
        auto* box = new QComboBox(group);
        box->setObjectName(QStringLiteral("WeekBox%1").arg(day + 1));
        auto* label = new QLabel(Text(kWeekdayNames.at(day)), group);
        label->setBuddy(box);
        layout->addWidget(label, static_cast<int>(day), 0);
        layout->addWidget(box, static_cast<int>(day), 1);
        weekBoxes_.at(day) = box;
    }
    return group;
}

QWidget* TPlanWindow::CreateCalendarPart(QWidget* body) {
    auto* group = new QGroupBox(QStringLiteral("Календарь: каникулы, праздники, особые дни"), body);
    group->setObjectName(QStringLiteral("CalendarGroup"));
    CalendarGrid = new QTableWidget(0, 3, group);
    CalendarGrid->setObjectName(QStringLiteral("CalendarGrid"));
    CalendarGrid->setHorizontalHeaderLabels(
        {QStringLiteral("С"), QStringLiteral("По"), QStringLiteral("Расписание")});
    CalendarGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    CalendarGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    CalendarGrid->verticalHeader()->hide();
    CalendarGrid->horizontalHeader()->setStretchLastSection(true);
    AddRangeButton = new QPushButton(QStringLiteral("Добавить"), group);
    AddRangeButton->setObjectName(QStringLiteral("AddRangeButton"));
    RemoveRangeButton = new QPushButton(QStringLiteral("Удалить"), group);
    RemoveRangeButton->setObjectName(QStringLiteral("RemoveRangeButton"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(AddRangeButton);
    buttons->addWidget(RemoveRangeButton);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(CalendarGrid);
    layout->addLayout(buttons);

    connect(AddRangeButton, &QPushButton::clicked, this,
            [this] { application_.Guard([this] { AddRangeClick(); }); });
    connect(RemoveRangeButton, &QPushButton::clicked, this,
            [this] { application_.Guard([this] { RemoveRangeClick(); }); });
    return group;
}

// The order matters. shown_ goes to the main timetable before FillList, or KeepShown could write
// the grid's old texts over a freshly loaded timetable with the same id. The choices are refilled
// from the new draft before the week's values are looked up in them. Without a plan a default
// SchoolYear is shown.
void TPlanWindow::Reload() {
    draft_ = todays_.Plan().value_or(SchoolYear{});
    entries_.clear();
    for (const NamedTimetable& t : draft_.Timetables) {
        entries_[t.Id] = EntriesOf(t.Slots);
    }
    shown_ = kMainTimetable;
    FillList(kMainTimetable);
    RefreshChoices();
    for (size_t day = 0; day < weekBoxes_.size(); ++day) {
        QComboBox* box = weekBoxes_.at(day);
        box->setCurrentIndex(box->findData(draft_.Week.at(day).value_or(kNoBells)));
    }
    CalendarGrid->setRowCount(0);
    for (const CalendarEntry& entry : draft_.Calendar) {
        AddRange(entry);
    }
    ManualRingSeconds->setValue(draft_.ManualRingSeconds);
    ShowToday();
}

// Rebuilds the list, selects the given id and shows that timetable. When the id is not in the list
// no row is current, and SelectedTimetable then gives the main one. ShowTimetable still calls
// KeepShown for the old shown_, so a caller that replaced the draft has to reset shown_ first.
void TPlanWindow::FillList(int selected) {
    // Without the blocker, clear could emit currentRowChanged and run ShowTimetable in the middle
    // of the rebuild.
    const QSignalBlocker quiet(TimetableList);
    TimetableList->clear();
    const auto add = [this](int id, const std::string& name) {
        auto* item = new QListWidgetItem(Text(name), TimetableList);
        item->setData(Qt::UserRole, id);
    };
    add(kMainTimetable, kMainTimetableName);
    for (const NamedTimetable& t : draft_.Timetables) {
        add(t.Id, t.Name);
    }
    for (int row = 0; row < TimetableList->count(); ++row) {
        if (TimetableList->item(row)->data(Qt::UserRole).toInt() == selected) {
            TimetableList->setCurrentRow(row);
        }
    }
    ShowTimetable(SelectedTimetable());
}

int TPlanWindow::SelectedTimetable() const {
    const QListWidgetItem* item = TimetableList->currentItem();
    return item != nullptr ? item->data(Qt::UserRole).toInt() : kMainTimetable;
}

// Keeps the choice when its id is still among the timetables. findData gives -1 for an id that is
// gone, and max turns that into index 0: no bells when withNone is set, otherwise the main
// timetable.
void TPlanWindow::FillChoices(QComboBox* box, std::optional<int> selected, bool withNone) const {
    const QSignalBlocker quiet(box);
    box->clear();
    if (withNone) {
        box->addItem(QStringLiteral("Без звонков"), kNoBells);
    }
    box->addItem(Text(kMainTimetableName), kMainTimetable);
    for (const NamedTimetable& t : draft_.Timetables) {
        box->addItem(Text(t.Name), t.Id);
    }
    box->setCurrentIndex(std::max(0, box->findData(selected.value_or(kNoBells))));
}

// Run after each change to the list of timetables. Each box's choice is read as an id before the
// box is cleared, since its index can shift.
void TPlanWindow::RefreshChoices() {
    for (QComboBox* box : weekBoxes_) {
        FillChoices(box, ChosenTimetable(box), true);
    }
    for (int row = 0; row < CalendarGrid->rowCount(); ++row) {
        auto* box = static_cast<QComboBox*>(CalendarGrid->cellWidget(row, kTimetableColumn));
        FillChoices(box, ChosenTimetable(box), true);
    }
    FillChoices(CopyFromBox, CopyFromBox->currentData().toInt(), false);
}

// The new row's index is the old row count: with 3 rows it goes in at 3. Collected casts the cell
// widgets back by column, so the types put here and read there must agree.
void TPlanWindow::AddRange(const CalendarEntry& entry) {
    const int row = CalendarGrid->rowCount();
    CalendarGrid->insertRow(row);
    CalendarGrid->setCellWidget(row, kFirstColumn, NewDateEdit(ShownDate(entry.First)));
    CalendarGrid->setCellWidget(row, kLastColumn, NewDateEdit(ShownDate(entry.Last)));
    auto* box = new QComboBox;
    FillChoices(box, entry.Timetable, true);
    CalendarGrid->setCellWidget(row, kTimetableColumn, box);
    CalendarGrid->resizeColumnsToContents();
}

// Takes the grid's contents back into the draft. The times stay as typed texts, so an unfinished
// entry survives a switch to another timetable and is judged only by Save. For the main timetable,
// which is not in draft_.Timetables, nothing is kept.
void TPlanWindow::KeepShown() {
    NamedTimetable* shown = nullptr;
    for (NamedTimetable& t : draft_.Timetables) {
        if (t.Id == shown_) {
            shown = &t;
        }
    }
    if (shown == nullptr) {
        return;
    }
    entries_[shown_] = grid_->Entries();
    for (int slot = 1; slot <= TSlotGrid::kSlots; ++slot) {
        shown->Slots.Rings.at(static_cast<size_t>(slot - 1)) = grid_->Box(slot)->isChecked();
    }
}

// shown_ moves only after KeepShown has filed the grid under the old id; the other way round the
// old texts would land in the new timetable. It moves for the main one too, so that the next
// KeepShown takes nothing from the hidden grid.
void TPlanWindow::ShowTimetable(int id) {
    KeepShown();
    shown_ = id;
    const NamedTimetable* shown = draft_.Find(id);
    if (shown == nullptr) {
        SlotPages->setCurrentIndex(0);
        return;
    }
    const TSlotEntries& entries = entries_[id];
    for (int slot = 1; slot <= TSlotGrid::kSlots; ++slot) {
        const auto k = static_cast<size_t>(slot - 1);
        grid_->Show(slot, entries.at(k));
        grid_->Box(slot)->setChecked(shown->Slots.Rings.at(k));
    }
    SlotPages->setCurrentWidget(GridPage);
}

// The blank texts must be stored under the new id before FillList shows it. The record passed in
// needs no times, since Save writes them from entries_. If AddTimetable throws, the typed name
// stays in the edit.
void TPlanWindow::AddClick() {
    KeepShown();
    const int id = AddTimetable(draft_, NameEdit->text().toStdString(), TimetableRecord{});
    entries_[id] = BlankEntries();
    NameEdit->clear();
    FillList(id);
    RefreshChoices();
}

void TPlanWindow::RenameClick() {
    KeepShown();
    RenameTimetable(draft_, shown_, NameEdit->text().toStdString());
    NameEdit->clear();
    FillList(shown_);
    RefreshChoices();
}

// Replaces the shown timetable's times and flags in the draft. The main timetable is read from the
// open tables, another one from the draft with its unsaved edits. The target pointer stays valid
// because nothing here adds or removes timetables.
void TPlanWindow::CopyClick() {
    KeepShown();
    const int from = CopyFromBox->currentData().toInt();
    NamedTimetable* to = nullptr;
    for (NamedTimetable& t : draft_.Timetables) {
        if (t.Id == shown_) {
            to = &t;
        }
    }
    if (to == nullptr) {
        throw EPlanRefused("Выберите в списке расписание, в которое копировать.");
    }
    if (from == kMainTimetable) {
        const TimetableRecord stored = StoredMainTimetable();
        entries_[shown_] = EntriesOf(stored);
        to->Slots.Rings = stored.Rings;
    } else if (const NamedTimetable* source = draft_.Find(from); source != nullptr) {
        const std::array<bool, 40> rings = source->Slots.Rings;
        entries_[shown_] = entries_[from];
        to->Slots.Rings = rings;
    }
    // Shown again from the draft, which now holds the copy.
    shown_ = kMainTimetable;
    // With shown_ at the main timetable KeepShown does nothing, so the grid's old texts cannot
    // overwrite the copy just made.
    ShowTimetable(to->Id);
}

// Slot 1 comes from z1 and r1, slot 2 from z2 and r2, and so on. Only the exact text True counts
// as a ringing slot.
TimetableRecord TPlanWindow::StoredMainTimetable() const {
    TimetableRecord record;
    for (size_t k = 0; k < record.Times.size(); ++k) {
        const std::string number = std::to_string(k + 1);
        record.Times.at(k) = times_.FieldByName("z" + number).AsString();
        record.Rings.at(k) = flags_.FieldByName("r" + number).AsString() == "True";
    }
    return record;
}

// RemoveTimetable works on a collected copy, so it gets the week and calendar as the controls hold
// them now, and if it throws, no timetable leaves the draft. Only the list is taken back, because
// the week and calendar stay in their controls.
void TPlanWindow::RemoveClick() {
    SchoolYear plan = Collected();
    const int removed = shown_;
    RemoveTimetable(plan, removed);
    draft_.Timetables = plan.Timetables;
    entries_.erase(removed);
    shown_ = kMainTimetable;
    FillList(kMainTimetable);
    RefreshChoices();
}

// A new range covers one day, today by the application's clock, with no bells until a timetable is
// chosen.
void TPlanWindow::AddRangeClick() {
    const auto today = CalendarDate(application_.Clock().Now().date());
    AddRange({today, today, std::nullopt});
    CalendarGrid->selectRow(CalendarGrid->rowCount() - 1);
}

void TPlanWindow::RemoveRangeClick() {
    const int row = CalendarGrid->currentRow();
    if (row < 0) {
        throw EPlanRefused("Выберите строку календаря.");
    }
    CalendarGrid->removeRow(row);
}

// Calendar rows are taken in table order, without sorting or checking here. The times in the
// returned timetables are not yet the typed ones; Save puts those in.
SchoolYear TPlanWindow::Collected() {
    KeepShown();
    SchoolYear plan = draft_;
    for (size_t day = 0; day < weekBoxes_.size(); ++day) {
        plan.Week.at(day) = ChosenTimetable(weekBoxes_.at(day));
    }
    plan.Calendar.clear();
    for (int row = 0; row < CalendarGrid->rowCount(); ++row) {
        const auto date = [this, row](int column) {
            return CalendarDate(
                static_cast<QDateEdit*>(CalendarGrid->cellWidget(row, column))->date());
        };
        plan.Calendar.push_back({date(kFirstColumn), date(kLastColumn),
                                 ChosenTimetable(static_cast<QComboBox*>(
                                     CalendarGrid->cellWidget(row, kTimetableColumn)))});
    }
    plan.ManualRingSeconds = ManualRingSeconds->value();
    return plan;
}

void TPlanWindow::Save() {
    if (Saving()) {
        return;
    }
    SchoolYear plan = Collected();
    // Every timetable's entries are converted before anything is written, in the list's order.
    for (NamedTimetable& t : plan.Timetables) {
        try {
            const TSlotTimeTexts texts =
                ConvertEntries(entries_[t.Id], application_.CurrentTimeFormat());
            std::copy(texts.begin(), texts.end(), t.Slots.Times.begin());
        } catch (const EConvertError& error) {
            // Brings the faulty timetable into view, then throws again with its name, which the
            // converter is not given. t belongs to the copy in plan, so showing it from the draft
            // does not disturb the loop.
            FillList(t.Id);
            throw EConvertError("Расписание «" + t.Name + "»: " + error.what());
        }
    }
    // The plan is captured by value, so each attempt writes the same one. A Busy outcome becomes
    // EDatabaseBusy, the exception on which TSaveRetry tries again; other exceptions end the save.
    retry_->Start(
        [this, plan] {
            if (todays_.Save(connection_, plan) == TSaveOutcome::Busy) {
                throw EDatabaseBusy("database is locked");
            }
        },
        {});
}

bool TPlanWindow::Saving() const {
    return retry_->Running();
}

void TPlanWindow::AbandonSave() {
    retry_->Abandon();
}

void TPlanWindow::SetTakesInput(bool takes) {
    body_->setEnabled(takes);
}

// On a day without bells name and walk stay empty and go to TodayLine like that. A timetable that
// cannot be read is reported in the label itself; thrown on, the error could come up again at
// every tick.
void TPlanWindow::ShowToday() {
    // Read once, so that the date and the time of day belong to the same moment, even around
    // midnight.
    const QDateTime now = application_.Clock().Now();
    const std::optional<int> active = todays_.Active(now.date());
    std::optional<std::string> name;
    std::vector<SlotTime> walk;
    if (active) {
        name = todays_.Name(now.date());
        try {
            if (*active == kMainTimetable) {
                // By column position, as the tick reads them, and without moving the tables.
                for (int i = 0; i < times_.FieldCount(); ++i) {
                    // Column i of times_ and column i of flags_ are taken as one slot, so both
                    // tables must keep their slots in the same order.
                    walk.push_back(
                        {times_.Fields(i).AsString(), flags_.Fields(i).AsString() == "True"});
                }
            } else {
                for (const TBellSlot& slot : todays_.Slots(now.date(), times_, flags_).walk) {
                    walk.push_back({slot.text.toStdString(), slot.enabled});
                }
            }
        } catch (const std::exception& error) {
            TodayLabel->setText(QStringLiteral("Сегодня: %1. Расписание не прочитано: %2")
                                    .arg(Text(*name), Text(error.what())));
            return;
        }
    }
    const QTime time = now.time();
    TodayLabel->setText(Text(TodayLine(name, walk, {time.hour(), time.minute(), time.second()},
                                       application_.CurrentTimeFormat())));
}
