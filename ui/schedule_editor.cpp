#include "schedule_editor.h"

#include <QLineEdit>
#include <QPushButton>

#include "ado_table.h"

TScheduleEditor::TScheduleEditor(QWidget* tabSheet, TDataSource& flagsSource, QObject* parent)
    : QObject(parent) {
    (void)flagsSource;
    button_ = new QPushButton(QStringLiteral("Записать"), tabSheet);
    button_->setObjectName(QStringLiteral("Button1"));
    button_->setGeometry(264, 384, 153, 25);
    for (int n = 1; n <= 2 * kSlots; ++n) {
        auto* edit = new QLineEdit(QStringLiteral("0"), tabSheet);
        edit->setObjectName(QStringLiteral("Edit%1").arg(n));
        edits_.at(static_cast<size_t>(n - 1)) = edit;
    }
}

void TScheduleEditor::Load(TADOTable& times) {
    (void)times;
}

void TScheduleEditor::Save(TADOTable& times, TADOTable& flags) {
    (void)times;
    (void)flags;
}
