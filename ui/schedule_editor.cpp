#include "schedule_editor.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ado_table.h"
#include "application.h"
#include "data_source.h"
#include "database_error.h"
#include "db_check_box.h"
#include "write_transaction.h"

namespace {

QString FieldName(const char* prefix, int slot) {
    return QLatin1String(prefix) + QString::number(slot);
}

}  // namespace

TScheduleEditor::TScheduleEditor(QWidget* tabSheet, TDataSource& flagsSource,
                                 TApplication& application, QObject* parent)
    : QObject(parent), application_(application) {
    TSlotGrid::CreateLabels(tabSheet);

    // Created in focus order: the button, Edit1..Edit80, then the check boxes.
    button_ = new QPushButton(QStringLiteral("Записать"), tabSheet);
    button_->setObjectName(QStringLiteral("Button1"));
    button_->setGeometry(264, 384, 153, 25);

    grid_.emplace(tabSheet, [this, &flagsSource](int slot, QWidget* page) {
        auto* box = new TDBCheckBox(flagsSource, FieldName("r", slot), application_, page);
        box->setObjectName(QStringLiteral("DBCheckBox%1").arg(slot));
        return box;
    });
    QWidget::setTabOrder(button_, Edit(1));

    retry_ = new TSaveRetry(
        application_, [this](bool takes) { SetTakesInput(takes); }, this);
    connect(retry_, &TSaveRetry::Saved, this, &TScheduleEditor::Saved);
}

TScheduleEditor::~TScheduleEditor() = default;

TDBCheckBox* TScheduleEditor::DBCheckBox(int slot) const {
    return static_cast<TDBCheckBox*>(grid_->Box(slot));
}

void TScheduleEditor::Load(TADOTable& times) {
    // A short or empty stored text shows just the characters it has (an empty one leaves
    // both edits empty), and the load goes on with the next slot; a store error ends it at
    // the slot that failed.
    for (int slot = 1; slot <= kSlots; ++slot) {
        const TSlotEntry entry = SplitStoredTime(QString::fromStdString(
            times.FieldByName(FieldName("z", slot).toStdString()).AsString()));
        grid_->Show(slot, entry);
    }
}

void TScheduleEditor::Save(TADOTable& times, TADOTable& flags) {
    if (Saving()) {
        return;
    }
    // Every entry is converted before anything is written, so a bad one changes nothing.
    const TSlotTimeTexts texts = ConvertEntries(grid_->Entries(), application_.CurrentTimeFormat());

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
    // The transaction goes when the save ends: a refused one rolls back before the box shows.
    retry_->Start([this] { write_->Try(); }, [this] { write_.reset(); });
}

void TScheduleEditor::AbandonSave() {
    retry_->Abandon();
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
    grid_->SetTakesInput(takes);
    if (takes && focusBeforeWait_ != nullptr) {
        if (button_->window()->focusWidget() == nullptr) {
            focusBeforeWait_->setFocus(Qt::OtherFocusReason);
        }
        focusBeforeWait_ = nullptr;
    }
}
