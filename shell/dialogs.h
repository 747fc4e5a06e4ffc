#pragma once

#include <QString>

// The modal boxes the program shows; tests replace them.
class TDialogs {
  public:
    virtual ~TDialogs() = default;
    // Error icon, one OK button.
    virtual void ShowError(const QString& caption, const QString& text) = 0;
    // No icon, one OK button.
    virtual void ShowMessage(const QString& caption, const QString& text) = 0;
    // The program ends before its event loop has run: every open box closes as if its OK
    // were pressed, and none opens any more.
    virtual void CloseAll() {}
};
