#include "db_check_box.h"

#include <QFocusEvent>

#include "ado_table.h"
#include "application.h"
#include "data_source.h"

TDBCheckBox::TDBCheckBox(TDataSource& source, QString fieldName, TApplication& application,
                         QWidget* parent)
    : QCheckBox(parent),
      source_(source),
      fieldName_(std::move(fieldName)),
      application_(application) {
    // clicked comes only from the user (mouse or space bar), never from Refresh's setChecked.
    connect(this, &QCheckBox::clicked, this, &TDBCheckBox::Toggled);
    connect(&source_, &TDataSource::UpdateRecord, this, &TDBCheckBox::UpdateRecord);
    connect(&source_, &TDataSource::DataChanged, this, &TDBCheckBox::Refresh);
    connect(&source_, &TDataSource::StateChanged, this, &TDBCheckBox::Refresh);
    Refresh();
}

void TDBCheckBox::Toggled(bool checked) {
    // Held first, so the state change that Edit announces does not undo the tick.
    pending_ = checked;
    bool editing = false;
    application_.Guard([this, &editing] {
        // A closed table, or one without this column, cannot hold the change: its error now,
        // not at the next change of the focus.
        TADOTable& table = source_.DataSet();
        table.CheckActive();
        table.FieldByName(fieldName_.toStdString());
        source_.Edit();
        editing = true;
    });
    if (!editing) {
        pending_.reset();
        Refresh();
    }
}

void TDBCheckBox::UpdateRecord() {
    if (!pending_) {
        return;
    }
    const bool value = *pending_;
    // Cleared first: a failed write is reported once, not again at every later post.
    pending_.reset();
    application_.Guard([this, value] {
        source_.Edit();
        source_.DataSet()
            .FieldByName(fieldName_.toStdString())
            .SetAsString(value ? kValueChecked : kValueUnchecked);
    });
}

void TDBCheckBox::focusOutEvent(QFocusEvent* event) {
    // Only a move of the focus inside the window leaves the box: switching to another
    // window or opening a menu keeps the box as the window's focused control.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason) {
        UpdateRecord();
    }
    QCheckBox::focusOutEvent(event);
}

void TDBCheckBox::Refresh() {
    if (pending_) {
        return;
    }
    TADOTable& table = source_.DataSet();
    const TField* field = table.Active() ? table.FindField(fieldName_.toStdString()) : nullptr;
    setChecked(field != nullptr &&
               QString::fromStdString(field->AsString())
                       .compare(QLatin1String(kValueChecked), Qt::CaseInsensitive) == 0);
}
