#include "entry_rules.h"

#include "convert_error.h"
#include "time_parse.h"

TSlotEntry SplitStoredTime(const QString& stored) {
    // QString::mid stops at the end of the text, so a short text yields what it holds.
    if (stored.size() >= 2 && stored.at(1) == QLatin1Char(':')) {
        return {stored.mid(0, 1), stored.mid(2, 2)};
    }
    return {stored.mid(0, 2), stored.mid(3, 2)};
}

QString ComposeEntry(const TSlotEntry& entry) {
    return entry.Hour + QLatin1Char(':') + entry.Minute + QLatin1String(":00");
}

TSlotTimeTexts ConvertEntries(const TSlotEntries& entries, const TimeFormat& format) {
    TSlotTimeTexts texts;
    for (size_t k = 0; k < entries.size(); ++k) {
        const std::string composed = ComposeEntry(entries.at(k)).toStdString();
        const auto time = ParseTime(composed);
        if (!time) {
            throw EConvertError("'" + composed + "' is not a valid time");
        }
        texts.at(k) = FormatTimeText(format, *time);
    }
    return texts;
}
