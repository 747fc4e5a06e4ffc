#include <windows.h>

#include <QCoreApplication>
#include <QEvent>

#include "setting_change_watcher.h"
#include "system_message_window.h"

TSettingChangeWatcher::TSettingChangeWatcher(QObject* form)
    : window_(new TSystemMessageWindow([form](unsigned message, std::uintptr_t, std::intptr_t) {
                  if (message != WM_SETTINGCHANGE) {
                      return false;
                  }
                  // Posted: the announcement may arrive inside another handler, or a message
                  // box's loop.
                  QCoreApplication::postEvent(form, new QEvent(QEvent::LocaleChange));
                  return true;
              }),
              [](TSystemMessageWindow* window) { delete window; }) {}

TSettingChangeWatcher::~TSettingChangeWatcher() = default;
