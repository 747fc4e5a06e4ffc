#include "db_edit.h"

#include "data_source.h"

TDBEdit::TDBEdit(TDataSource& source, QString fieldName, QWidget* parent)
    : QLineEdit(parent), source_(source), fieldName_(std::move(fieldName)) {
    setReadOnly(true);
    connect(&source_, &TDataSource::DataChanged, this, &TDBEdit::Refresh);
    connect(&source_, &TDataSource::StateChanged, this, &TDBEdit::Refresh);
    Refresh();
}

void TDBEdit::Refresh() {
    TADOTable& table = source_.DataSet();
    const TField* field = table.Active() ? table.FindField(fieldName_.toStdString()) : nullptr;
    setText(field != nullptr ? QString::fromStdString(field->AsString()) : QString());
    setCursorPosition(0);
}
