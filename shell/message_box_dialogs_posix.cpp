#include <QMessageBox>
#include <QPointer>
#include <vector>

#include "message_box_dialogs.h"

namespace {

// The boxes open now, the innermost last: a box's loop may open another above it.
std::vector<QPointer<QMessageBox>> openBoxes;
bool allClosed = false;

void Show(QMessageBox::Icon icon, const QString& caption, const QString& text) {
    if (allClosed) {
        return;
    }
    QMessageBox box(icon, caption, text, QMessageBox::Ok);
    openBoxes.emplace_back(&box);
    box.exec();
    openBoxes.pop_back();
}

}  // namespace

void TMessageBoxDialogs::ShowError(const QString& caption, const QString& text) {
    Show(QMessageBox::Critical, caption, text);
}

void TMessageBoxDialogs::ShowMessage(const QString& caption, const QString& text) {
    Show(QMessageBox::NoIcon, caption, text);
}

void TMessageBoxDialogs::CloseAll() {
    allClosed = true;
    for (const QPointer<QMessageBox>& box : openBoxes) {
        if (box != nullptr) {
            box->done(QMessageBox::Ok);
        }
    }
}
