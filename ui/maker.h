#pragma once

#include <QString>

// Who made the program, as the windows name them.
inline QString MakerName() {
    return QStringLiteral("Разработчики zvonar");
}
inline QString MakerAddress() {
    return QStringLiteral("https://zvonar.example.org");
}
