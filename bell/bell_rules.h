#pragma once

#include <QString>
#include <cstdint>

// The bell relay hangs on data line D2.
inline constexpr uint8_t kBellLineMask = 0x04;

// The port code the port box's text names; exact texts, case included, and any other text
// names the port at 0x278.
uint8_t PortCodeForText(const QString& text);
// The port box's name of a port code: "$3BC", "$378", and "$278" for any other code.
const char* PortLabel(uint8_t code);

// The time text at which a ring begun at this tick ends: the seventh character set to "1".
// A text shorter than that (a locale with no time separator) has its last character, the
// units of the seconds, set instead, so such a ring lasts about a second.
QString StopText(const QString& current);
