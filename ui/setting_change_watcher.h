#pragma once

class QObject;

// Tells the main window when the system announces a change of the user's settings, so that
// new time texts take the new form: the window gets a QEvent::LocaleChange.
class TSettingChangeWatcher {
  public:
    explicit TSettingChangeWatcher(QObject* form);
    ~TSettingChangeWatcher();
    TSettingChangeWatcher(const TSettingChangeWatcher&) = delete;
    TSettingChangeWatcher& operator=(const TSettingChangeWatcher&) = delete;

  private:
    QObject* form_;
    void* window_ = nullptr;  // the system's listening window, where there is one
};
