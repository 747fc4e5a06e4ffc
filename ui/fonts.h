#pragma once

#include <QFont>

// The window fonts by their design names; the application maps them onto installed
// stand-ins (see InstallFontSubstitutes).
QFont MsSansSerif(int pointSize, bool bold = false);
QFont TimesNewRoman(int pointSize, bool bold = false, bool italic = false);

// "MS Sans Serif" is not on Linux: Liberation Sans has its metrics and Cyrillic.
void InstallFontSubstitutes();
