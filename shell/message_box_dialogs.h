#pragma once

#include "dialogs.h"

// The boxes as system message boxes; each runs its own event loop.
class TMessageBoxDialogs : public TDialogs {
  public:
    void ShowError(const QString& caption, const QString& text) override;
    void ShowMessage(const QString& caption, const QString& text) override;
    void CloseAll() override;
};
