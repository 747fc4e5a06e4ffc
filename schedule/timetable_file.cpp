/*
 * Makes a starting timetable and creates the two main tables, optionally with one record in them.
 * Times pass through FormatTimeText, so the stored texts have the form the clock shows under the
 * same settings.
 */
#include "timetable_file.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

namespace {

constexpr int kSlots = 40;
constexpr int kLessons = 20;
// Two shifts of ten lessons, so that every time stays within the day.
constexpr int kShiftLessons = 10;
// In minutes since midnight, as is everything Clock takes.
constexpr int kShiftStarts[] = {8 * 60, 14 * 60};
constexpr int kLessonMinutes = 45;
constexpr int kBreakMinutes = 10;
constexpr int kLongBreakAfter = 3;  // the long break follows this lesson of a shift
constexpr int kLongBreakMinutes = 20;
constexpr int kRingingLessons = 7;

std::string Clock(const TimeFormat& format, int minutes) {
    return FormatTimeText(format, TimeOfDay{minutes / 60, minutes % 60, 0});
}

}  // namespace

TimetableRecord FirstTimetable(const TimeFormat& format) {
    TimetableRecord record;
    // Counts on through both shifts, 0 to 19, while n starts again at 1 in each.
    int lesson = 0;
    for (const int shiftStart : kShiftStarts) {
        int minute = shiftStart;
        for (int n = 1; n <= kShiftLessons; ++n, ++lesson) {
            const auto start = static_cast<size_t>(lesson);
            // Starts fill the first twenty slots and ends the last twenty: the first lesson rings
            // at z1 and z21.
            const auto end = start + size_t{kLessons};
            record.Times.at(start) = Clock(format, minute);
            record.Times.at(end) = Clock(format, minute + kLessonMinutes);
            record.Rings.at(start) = record.Rings.at(end) = lesson < kRingingLessons;
            // The first shift runs 8:00, 8:55, 9:50 and, after the long break, 10:55. A shift
            // lasts 10 * 45 + 8 * 10 + 20 = 550 minutes, so the second ends at 840 + 550 = 1390,
            // or 23:10.
            minute += kLessonMinutes + (n == kLongBreakAfter ? kLongBreakMinutes : kBreakMinutes);
        }
    }
    return record;
}

void CreateTimetableTables(SQLite::Database& db, const TimetableRecord* record) {
    // Rolls back in its destructor unless commit is reached, so an exception leaves neither table
    // behind.
    SQLite::Transaction transaction(db);
    std::string zvon = "CREATE TABLE zvon (";
    std::string vkl = "CREATE TABLE vkl (";
    std::string values;
    for (int k = 1; k <= kSlots; ++k) {
        const char* comma = k == 1 ? "" : ", ";
        zvon += comma + ("z" + std::to_string(k)) + " TEXT";
        vkl += comma + ("r" + std::to_string(k)) + " BOOLEAN";
        values += std::string(comma) + "?";
    }
    db.exec(zvon + ")");
    db.exec(vkl + ")");
    // A null record leaves both tables without a row.
    if (record != nullptr) {
        SQLite::Statement times(db, "INSERT INTO zvon VALUES (" + values + ")");
        SQLite::Statement flags(db, "INSERT INTO vkl VALUES (" + values + ")");
        for (int k = 1; k <= kSlots; ++k) {
            const std::string& text = record->Times.at(static_cast<size_t>(k - 1));
            // NULL stands for an empty time, as TimetableRecord says.
            if (text.empty()) {
                times.bind(k);
            } else {
                times.bind(k, text);
            }
            flags.bind(k, record->Rings.at(static_cast<size_t>(k - 1)) ? 1 : 0);
        }
        times.exec();
        flags.exec();
    }
    transaction.commit();
}
