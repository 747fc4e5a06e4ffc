/*
 * Builds the two reference timetables, writes a starting file and tells afterwards which of them a
 * file holds. SaveThroughStore goes through the store's tables, while ReadTimetableFile uses a
 * plain read-only connection, so what it reports does not depend on the store's memory. WhichTimes
 * and WhichFlags then compare that reading with A and B, each table by itself.
 */
#include "safety_support.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <fstream>
#include <sstream>

#include "ado_table.h"

namespace {

std::string Time(int hour, int minute) {
    return FormatTimeText(TimeFormat::Russian(), TimeOfDay{hour, minute, 0});
}

}  // namespace

TimetableRecord TimetableA() {
    TimetableRecord record;
    for (int k = 0; k < 40; ++k) {
        // Four slots an hour from 7:00: k = 5 gives 8:15, and k = 39 gives 16:45.
        record.Times[static_cast<size_t>(k)] = Time(7 + k / 4, (k % 4) * 15);
        record.Rings[static_cast<size_t>(k)] = k % 2 == 0;
    }
    return record;
}

TimetableRecord TimetableB() {
    TimetableRecord record;
    for (int k = 0; k < 40; ++k) {
        // Five minutes after A's slot, so k = 5 gives 8:20; no time of B equals A's in the same
        // slot.
        record.Times[static_cast<size_t>(k)] = Time(7 + k / 4, (k % 4) * 15 + 5);
        record.Rings[static_cast<size_t>(k)] = k % 2 != 0;
    }
    return record;
}

std::string FileBytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        // A marker instead of an empty string, so a missing file does not compare equal to an
        // empty one.
        return "<gone>";
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteTimetableFile(const std::string& file, const TimetableRecord& record) {
    SQLite::Database db(file, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    CreateTimetableTables(db, &record);
}

void SaveThroughStore(TADOTable& zvon, TADOTable& vkl, const TimetableRecord& record) {
    zvon.Edit();
    for (int k = 1; k <= 40; ++k) {
        zvon.FieldByName("Z" + std::to_string(k)).SetAsString(record.Times[size_t(k - 1)]);
    }
    zvon.Post();
    vkl.Edit();
    for (int k = 1; k <= 40; ++k) {
        TField& flag = vkl.FieldByName("r" + std::to_string(k));
        const std::string value = record.Rings[size_t(k - 1)] ? "True" : "False";
        // Setting only the flags that differ leaves the others out of the save, so another
        // program's change to them is kept.
        if (flag.AsString() != value) {
            flag.SetAsString(value);
        }
    }
    vkl.Post();
}

TStoredTimetable ReadTimetableFile(const std::string& file) {
    TStoredTimetable stored;
    SQLite::Database db(file, SQLite::OPEN_READONLY);
    // Counted separately because only the first record is read below; a second one would otherwise
    // go unnoticed.
    stored.timesRecords = db.execAndGet("SELECT count(*) FROM zvon").getInt();
    stored.flagsRecords = db.execAndGet("SELECT count(*) FROM vkl").getInt();
    SQLite::Statement times(db, "SELECT * FROM zvon");
    if (times.executeStep()) {
        // A table with fewer columns leaves the remaining entries empty, which then match neither
        // timetable.
        for (int i = 0; i < 40 && i < times.getColumnCount(); ++i) {
            stored.times[size_t(i)] = times.getColumn(i).getString();
        }
    }
    SQLite::Statement flags(db, "SELECT * FROM vkl");
    if (flags.executeStep()) {
        for (int i = 0; i < 40 && i < flags.getColumnCount(); ++i) {
            stored.flags[size_t(i)] = flags.getColumn(i).getString();
        }
    }
    return stored;
}

namespace {

bool TimesAre(const TStoredTimetable& stored, const TimetableRecord& record) {
    return stored.timesRecords == 1 && stored.times == record.Times;
}

bool FlagsAre(const TStoredTimetable& stored, const TimetableRecord& record) {
    if (stored.flagsRecords != 1) {
        return false;
    }
    for (size_t i = 0; i < 40; ++i) {
        // The file holds flags as 0 and 1, where the store's fields read False and True.
        if (stored.flags[i] != (record.Rings[i] ? "1" : "0")) {
            return false;
        }
    }
    return true;
}

}  // namespace

char WhichTimes(const TStoredTimetable& stored) {
    return TimesAre(stored, TimetableA()) ? 'A' : TimesAre(stored, TimetableB()) ? 'B' : '?';
}

char WhichFlags(const TStoredTimetable& stored) {
    return FlagsAre(stored, TimetableA()) ? 'A' : FlagsAre(stored, TimetableB()) ? 'B' : '?';
}
