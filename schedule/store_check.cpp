/*
 * Looks over the two main tables for a report and changes nothing: one function finds enabled
 * slots whose text can never match the clock, the other how a table's columns differ from the
 * expected ones.
 */
#include "store_check.h"

#include <algorithm>

#include "ado_table.h"
#include "time_parse.h"

std::vector<TSlotText> SlotsThatCannotRing(TADOTable& times, TADOTable& flags,
                                           const TimeFormat& format) {
    std::vector<TSlotText> found;
    // Without a record of times nothing rings at all; the layout's report says so.
    if (!times.Active() || !flags.Active() || times.RecordCount() == 0) {
        return found;
    }
    // Slots pair up by position, so a column without a partner in the other table is left out.
    const int slots = std::min(times.FieldCount(), flags.FieldCount());
    for (int i = 0; i < slots; ++i) {
        if (flags.Fields(i).AsString() != "True") {
            continue;
        }
        std::string text = times.Fields(i).AsString();
        if (!ClockCanShow(text, format)) {
            found.push_back({i + 1, std::move(text)});
        }
    }
    return found;
}

TTableCheck CheckTable(TADOTable& table, char prefix, int columns) {
    TTableCheck check;
    check.Table = table.TableName();
    if (!table.Active()) {
        // A closed table returns with its name and the default single record, so it shows no
        // difference.
        return check;
    }
    check.Records = table.RecordCount();
    check.OddFlags = table.OddFlags();

    std::vector<std::string> names;
    bool usual = table.FieldCount() == columns;
    for (int i = 0; i < table.FieldCount(); ++i) {
        TField& field = table.Fields(i);
        names.push_back(field.FieldName());
        // The table's own lookup: names match without regard to case.
        usual = usual && table.FindField(prefix + std::to_string(i + 1)) == &field;
    }
    if (!usual) {
        check.UnusualColumns = std::move(names);
    }
    return check;
}
