#pragma once

#include <array>
#include <string>

#include "time_format.h"

namespace SQLite {
class Database;
}

// One record of both tables: slot k's time and whether it rings.
struct TimetableRecord {
    std::array<std::string, 40> Times;  // an empty text is stored as NULL
    std::array<bool, 40> Rings{};
};

// A plausible first timetable: two shifts of ten 45-minute lessons from 8:00 and 14:00,
// with the bell on for lessons 1 to 7.
TimetableRecord FirstTimetable(const TimeFormat& format);

// Creates the tables zvon (z1..z40, text) and vkl (r1..r40, Boolean) in an empty database,
// with the record unless it is null, in one transaction.
void CreateTimetableTables(SQLite::Database& db, const TimetableRecord* record);
