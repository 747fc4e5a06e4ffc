// Linked into the Windows window tests: the offscreen platform reads its fonts from files,
// and on Windows finds none unless told where they are. The leg puts Liberation into the
// system's font folder; the folder is the system's own, found at run time.
#include <windows.h>

#include <QByteArray>
#include <QString>

namespace {

const bool fontFolderSet = [] {
    wchar_t windows[MAX_PATH] = {};
    const UINT length = ::GetWindowsDirectoryW(windows, MAX_PATH);
    const QString fonts =
        QString::fromWCharArray(windows, static_cast<int>(length)) + QStringLiteral("\\Fonts");
    return qputenv("QT_QPA_FONTDIR", fonts.toLocal8Bit());
}();

}  // namespace
