#include "setting_change_watcher.h"

// Qt itself sends the locale change here; nothing more to listen to.
TSettingChangeWatcher::TSettingChangeWatcher(QObject* /*form*/)
    : window_(nullptr, [](TSystemMessageWindow* /*none*/) {}) {}

TSettingChangeWatcher::~TSettingChangeWatcher() = default;
