#pragma once

#include <memory>

class QObject;
class TSystemMessageWindow;

// Tells the main window when the system announces a change of the user's settings, so that
// new time texts take the new form: the window gets a QEvent::LocaleChange.
class TSettingChangeWatcher {
  public:
    explicit TSettingChangeWatcher(QObject* form);
    ~TSettingChangeWatcher();
    TSettingChangeWatcher(const TSettingChangeWatcher&) = delete;
    TSettingChangeWatcher& operator=(const TSettingChangeWatcher&) = delete;

  private:
    // The system's listening window, where the system needs one; each system's file says
    // how it goes.
    std::unique_ptr<TSystemMessageWindow, void (*)(TSystemMessageWindow*)> window_;
};
