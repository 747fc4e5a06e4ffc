#pragma once

#include <QString>
#include <array>
#include <string>

#include "time_format.h"

// The hour and minute texts that one slot's two edits show.
struct TSlotEntry {
    QString Hour;
    QString Minute;
};

inline constexpr int kEntrySlots = 40;
using TSlotEntries = std::array<TSlotEntry, kEntrySlots>;
using TSlotTimeTexts = std::array<std::string, kEntrySlots>;

// Splits a stored time text by its second character: "8:05:00" gives 8 and 05, "13:45:00"
// gives 13 and 45; what follows the minute is ignored. A text too short for its form gives
// only the characters it has (an empty text gives two empty texts), never more.
TSlotEntry SplitStoredTime(const QString& stored);

// The text the save parses: hour, ":", minute, ":00", nothing trimmed.
QString ComposeEntry(const TSlotEntry& entry);

// The time texts of all slots, in slot order, under the given settings. Throws
// EConvertError "'<composed>' is not a valid time" for the first entry that is no time of
// day; nothing is converted past it.
TSlotTimeTexts ConvertEntries(const TSlotEntries& entries, const TimeFormat& format);
