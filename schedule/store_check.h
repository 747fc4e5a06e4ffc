#pragma once

#include <string>
#include <utility>
#include <vector>

#include "time_format.h"

class TADOTable;

// A slot by its column position, counted from 1, as the bell walks the tables.
struct TSlotText {
    int Slot = 0;
    std::string Text;
};

// The enabled slots whose text the clock never shows under these settings, so that they
// never ring. Closed tables, and times without a record, have none.
std::vector<TSlotText> SlotsThatCannotRing(TADOTable& times, TADOTable& flags,
                                           const TimeFormat& format);

// How an open table differs from one record of the columns <prefix>1 .. <prefix>40.
struct TTableCheck {
    std::string Table;
    int Records = 1;
    // The columns as found, kept only when their names or order are not the usual ones.
    std::vector<std::string> UnusualColumns;
    std::vector<std::pair<std::string, std::string>> OddFlags;
};

TTableCheck CheckTable(TADOTable& table, char prefix, int columns);
