#include "message_box_dialogs.h"

#include <QMessageBox>

namespace {

void Show(QMessageBox::Icon icon, const QString& caption, const QString& text) {
    QMessageBox box(icon, caption, text, QMessageBox::Ok);
    box.exec();
}

}  // namespace

void TMessageBoxDialogs::ShowError(const QString& caption, const QString& text) {
    Show(QMessageBox::Critical, caption, text);
}

void TMessageBoxDialogs::ShowMessage(const QString& caption, const QString& text) {
    Show(QMessageBox::NoIcon, caption, text);
}
