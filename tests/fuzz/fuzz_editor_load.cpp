// The editor's load split of any stored text, and the save's conversion of any 40 entries:
// no crash; the split never yields more than the text holds; a conversion either refuses
// with EConvertError or gives 40 texts that read as times.
#include <fuzzer/FuzzedDataProvider.h>

#include <QString>
#include <cstddef>
#include <cstdint>

#include "convert_error.h"
#include "entry_rules.h"
#include "time_parse.h"

namespace {

void CheckSplit(const QString& stored) {
    const TSlotEntry entry = SplitStoredTime(stored);
    if (entry.Hour.size() > 2 || entry.Minute.size() > 2 || !stored.startsWith(entry.Hour) ||
        (!entry.Minute.isEmpty() && !stored.contains(entry.Minute))) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const TimeFormat russian = TimeFormat::Russian();

    // A stored text of any bytes.
    CheckSplit(QString::fromUtf8(input.ConsumeRandomLengthString(64)));

    // A stored time text loads into entries that save as the same text.
    const TimeOfDay time{input.ConsumeIntegralInRange(0, 23), input.ConsumeIntegralInRange(0, 59),
                         0};
    const std::string text = FormatTimeText(russian, time);
    TSlotEntries entries;
    entries.fill(SplitStoredTime(QString::fromStdString(text)));
    if (ConvertEntries(entries, russian).at(0) != text) {
        __builtin_trap();
    }

    // Entries the operator typed.
    for (TSlotEntry& entry : entries) {
        if (input.ConsumeBool()) {
            entry.Hour = QString::fromUtf8(input.ConsumeRandomLengthString(6));
            entry.Minute = QString::fromUtf8(input.ConsumeRandomLengthString(6));
        }
    }
    try {
        for (const std::string& converted : ConvertEntries(entries, russian)) {
            const auto parsed = ParseTime(converted);
            if (!parsed || parsed->Second != 0) {
                __builtin_trap();
            }
        }
    } catch (const EConvertError&) {
    }
    return 0;
}
