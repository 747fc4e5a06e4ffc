#pragma once

#include <QString>

// The title the program's boxes carry: the program file's name without its folder and
// without everything from its first full stop on, every character after the first in
// lower case.
QString ApplicationTitleFor(const QString& programFilePath);

// An error's message as the error box shows it: a full stop is added when the message is
// not empty and its last character sorts after ".".
QString ErrorBoxText(const QString& message);
