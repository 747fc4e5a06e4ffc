#include <windows.h>

#include <QCoreApplication>
#include <QEvent>
#include <memory>

#include "setting_change_watcher.h"
#include "system_message_window.h"

TSettingChangeWatcher::TSettingChangeWatcher(QObject* form) : form_(form) {
    window_ = new TSystemMessageWindow([this](unsigned message, std::uintptr_t, std::intptr_t) {
        if (message != WM_SETTINGCHANGE) {
            return false;
        }
        // Posted: the announcement may arrive inside another handler, or a message box's loop.
        QCoreApplication::postEvent(form_, new QEvent(QEvent::LocaleChange));
        return true;
    });
}

TSettingChangeWatcher::~TSettingChangeWatcher() {
    delete static_cast<TSystemMessageWindow*>(window_);
}
