/*
 * Reads a school year plan out of its SQLite tables and writes it back whole. Loading gives no
 * plan when none of the four tables exists; otherwise Load fills a SchoolYear over its defaults,
 * so a missing table leaves the default in place. In both directions the plan must pass
 * SchoolYearProblems, before it is returned or before the first write. Saving runs Write inside
 * one transaction, because Write empties tables before it refills them. A busy or locked file
 * makes a save return Busy, while other SQLite errors from the transaction are rethrown as
 * EDatabaseError.
 */
#include "school_year_store.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string>

#include "ado_connection.h"
#include "database_error.h"

namespace {

// Must match the size of the Times and Rings arrays in TimetableRecord, which are indexed with k -
// 1 for k from 1 to kSlots.
constexpr int kSlots = 40;

bool TableExists(SQLite::Database& db, const char* name) {
    SQLite::Statement query(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
    query.bind(1, name);
    return query.executeStep();
}

// Each column brings its own leading comma (", z1 TEXT, z2 TEXT" and so on), so the result can
// only follow a column already in the list.
std::string SlotColumns(const char* prefix, const char* type) {
    std::string columns;
    for (int k = 1; k <= kSlots; ++k) {
        columns += ", " + (prefix + std::to_string(k)) + " " + type;
    }
    return columns;
}

// A flag as a hand-made BOOLEAN column may hold it: a number, or the words true and false.
bool FlagValue(const SQLite::Column& column) {
    // A NULL flag counts as off, so the slot does not ring.
    if (column.isNull()) {
        return false;
    }
    // Text is compared in lower case, so "TRUE" and "True" both read as on; text other than "true"
    // or "1" reads as off.
    if (column.isText()) {
        std::string text = column.getString();
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return text == "true" || text == "1";
    }
    return column.getDouble() != 0;
}

// NULL and a number mean different things here: NULL is a day without bells, not a fall back to
// timetable 1.
std::optional<int> TimetableColumn(const SQLite::Column& column) {
    return column.isNull() ? std::nullopt : std::optional(column.getInt());
}

// The counterpart of TimetableColumn: bind with an index alone stores NULL, which reads back as no
// timetable.
void BindTimetable(SQLite::Statement& statement, int index, const std::optional<int>& id) {
    if (id) {
        statement.bind(index, *id);
    } else {
        statement.bind(index);
    }
}

std::chrono::year_month_day DateColumn(const SQLite::Column& column) {
    const std::string text = column.isNull() ? std::string() : column.getString();
    // A NULL cell is read as empty text, so it takes the same path as any other text and the
    // message can quote it.
    const auto date = ParseIsoDate(text);
    if (!date) {
        throw EDatabaseError("Таблица kalendar: «" + text + "» не дата вида 2025-01-09");
    }
    return *date;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += (text.empty() ? "" : "\n") + line;
    }
    return text;
}

// The one setting kept so far: the manual ring's length in seconds.
constexpr const char* kManualRingSetting = "ruchnoy_zvonok";

// A whole number of seconds, also as the text a hand-made row may hold.
int SecondsColumn(const SQLite::Column& column) {
    // Rows saved by Write hold an integer and end here; the text path below serves other rows.
    if (column.getType() == SQLITE_INTEGER) {
        return column.getInt();
    }
    const std::string text = column.isNull() ? std::string() : column.getString();
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text has to be the number: "15" gives 15, while "15 s" stops at the blank and is
    // refused, as are NULL, empty text and a value too large for int.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        throw EDatabaseError(std::string("Таблица nastroyki: ") + kManualRingSetting + " «" + text +
                             "» не число секунд");
    }
    return value;
}

void Load(SQLite::Database& db, SchoolYear& plan) {
    if (TableExists(db, "raspisaniya")) {
        // Columns are fetched by name below, so their order in the table does not matter; a
        // missing one makes getColumn throw, which LoadSchoolYear turns into EDatabaseError.
        SQLite::Statement query(db, "SELECT * FROM raspisaniya ORDER BY id");
        while (query.executeStep()) {
            NamedTimetable t;
            t.Id = query.getColumn("id").getInt();
            t.Name = query.getColumn("nazvanie").getString();
            for (int k = 1; k <= kSlots; ++k) {
                const auto slot = static_cast<size_t>(k - 1);
                const std::string z = "z" + std::to_string(k);
                const std::string r = "r" + std::to_string(k);
                t.Slots.Times.at(slot) = query.getColumn(z.c_str()).getString();
                t.Slots.Rings.at(slot) = FlagValue(query.getColumn(r.c_str()));
            }
            plan.Timetables.push_back(std::move(t));
        }
    }
    if (TableExists(db, "nedelya")) {
        // Only the days that have a row are overwritten. A weekday without one keeps timetable 1
        // from SchoolYear's initializer, while a row with NULL switches its bells off.
        SQLite::Statement query(db, "SELECT den, raspisanie FROM nedelya");
        while (query.executeStep()) {
            const int day = query.getColumn(0).getInt();
            // Checked before the subtraction below, so that the message names the table and the
            // day; day 7 then lands in Week[6], Sunday.
            if (day < 1 || day > 7) {
                throw EDatabaseError("Таблица nedelya: день " + std::to_string(day) +
                                     " (дни с 1, понедельник, по 7, воскресенье)");
            }
            plan.Week.at(static_cast<size_t>(day - 1)) = TimetableColumn(query.getColumn(1));
        }
    }
    if (TableExists(db, "kalendar")) {
        // In the order written: of two equal ranges the later wins.
        SQLite::Statement query(db, "SELECT s, po, raspisanie FROM kalendar ORDER BY rowid");
        while (query.executeStep()) {
            plan.Calendar.push_back({DateColumn(query.getColumn(0)), DateColumn(query.getColumn(1)),
                                     TimetableColumn(query.getColumn(2))});
        }
    }
    if (TableExists(db, "nastroyki")) {
        SQLite::Statement query(db, "SELECT znachenie FROM nastroyki WHERE imya = ?");
        query.bind(1, kManualRingSetting);
        // Without this row the default length of 5 seconds stays.
        if (query.executeStep()) {
            plan.ManualRingSeconds = SecondsColumn(query.getColumn(0));
        }
    }
}

// Has to run inside the caller's transaction: the old rows are deleted first, so a failure halfway
// is only undone by a rollback.
void Write(SQLite::Database& db, const SchoolYear& plan) {
    db.exec(
        "CREATE TABLE IF NOT EXISTS raspisaniya (id INTEGER PRIMARY KEY, nazvanie TEXT NOT NULL" +
        SlotColumns("z", "TEXT") + SlotColumns("r", "BOOLEAN") + ")");
    db.exec("CREATE TABLE IF NOT EXISTS nedelya (den INTEGER PRIMARY KEY, raspisanie INTEGER)");
    db.exec(
        "CREATE TABLE IF NOT EXISTS kalendar (s TEXT NOT NULL, po TEXT NOT NULL, "
        "raspisanie INTEGER)");
    // The value column has no declared type, so SQLite keeps what is stored as it came: a bound
    // integer stays an integer and text stays text, which is why SecondsColumn handles both.
    db.exec("CREATE TABLE IF NOT EXISTS nastroyki (imya TEXT PRIMARY KEY, znachenie)");
    // The settings table is left out on purpose of this clearing: its one row is replaced further
    // down, and rows under other names stay.
    db.exec("DELETE FROM raspisaniya; DELETE FROM nedelya; DELETE FROM kalendar");

    // The columns are named in the INSERT because a table that already existed keeps its own
    // column order.
    std::string names = "id, nazvanie";
    std::string values = "?, ?";
    for (int k = 1; k <= kSlots; ++k) {
        names += ", z" + std::to_string(k);
        values += ", ?";
    }
    for (int k = 1; k <= kSlots; ++k) {
        names += ", r" + std::to_string(k);
        values += ", ?";
    }
    SQLite::Statement timetable(db,
                                "INSERT INTO raspisaniya (" + names + ") VALUES (" + values + ")");
    // Parameters 1 and 2 are the id and name, 3 to 42 the times and 43 to 82 the flags. For slot 1
    // that is 2 + 1 = 3 and 2 + 40 + 1 = 43.
    for (const NamedTimetable& t : plan.Timetables) {
        timetable.reset();
        timetable.clearBindings();
        timetable.bind(1, t.Id);
        timetable.bind(2, t.Name);
        for (int k = 1; k <= kSlots; ++k) {
            const auto slot = static_cast<size_t>(k - 1);
            const std::string& text = t.Slots.Times.at(slot);
            if (text.empty()) {
                // An empty time is stored as NULL, the same form the main timetable's table uses.
                timetable.bind(2 + k);
            } else {
                timetable.bind(2 + k, text);
            }
            timetable.bind(2 + kSlots + k, t.Slots.Rings.at(slot) ? 1 : 0);
        }
        timetable.exec();
    }
    SQLite::Statement week(db, "INSERT INTO nedelya (den, raspisanie) VALUES (?, ?)");
    // All seven days are written, also those without bells, since a missing row would load as
    // timetable 1.
    for (size_t day = 0; day < plan.Week.size(); ++day) {
        week.reset();
        week.bind(1, static_cast<int>(day + 1));
        BindTimetable(week, 2, plan.Week.at(day));
        week.exec();
    }
    SQLite::Statement calendar(db, "INSERT INTO kalendar (s, po, raspisanie) VALUES (?, ?, ?)");
    // Inserted in the vector's order into an emptied table, so the rowids rise with it and Load's
    // ORDER BY rowid gives the same order back. The order decides between equal ranges.
    for (const CalendarEntry& entry : plan.Calendar) {
        calendar.reset();
        calendar.bind(1, IsoDateText(entry.First));
        calendar.bind(2, IsoDateText(entry.Last));
        BindTimetable(calendar, 3, entry.Timetable);
        calendar.exec();
    }
    SQLite::Statement setting(db,
                              "INSERT OR REPLACE INTO nastroyki (imya, znachenie) VALUES (?, ?)");
    setting.bind(1, kManualRingSetting);
    setting.bind(2, plan.ManualRingSeconds);
    setting.exec();
}

bool IsBusy(const SQLite::Exception& e) {
    // The low byte is the primary result code, so extended codes match too: SQLITE_BUSY_SNAPSHOT
    // is 517, and 517 & 0xff is 5, SQLITE_BUSY.
    return (e.getErrorCode() & 0xff) == SQLITE_BUSY || (e.getErrorCode() & 0xff) == SQLITE_LOCKED;
}

}  // namespace

std::optional<SchoolYear> LoadSchoolYear(SQLite::Database& db) {
    try {
        // One table is enough to make a plan; the parts whose tables are absent then keep their
        // defaults.
        if (!TableExists(db, "raspisaniya") && !TableExists(db, "nedelya") &&
            !TableExists(db, "kalendar") && !TableExists(db, "nastroyki")) {
            return std::nullopt;
        }
        SchoolYear plan;
        Load(db, plan);
        const std::vector<std::string> problems = SchoolYearProblems(plan);
        if (!problems.empty()) {
            throw EDatabaseError(Joined(problems));
        }
        return plan;
    } catch (const SQLite::Exception& e) {
        throw EDatabaseError(e.what());
    }
}

TSaveOutcome SaveSchoolYear(TADOConnection& connection, const SchoolYear& plan) {
    // Checked before the transaction begins, so a refused plan never takes the write lock.
    const std::vector<std::string> problems = SchoolYearProblems(plan);
    if (!problems.empty()) {
        throw EDatabaseError(Joined(problems));
    }
    SQLite::Database& db = connection.Database();
    try {
        // IMMEDIATE takes the write lock at once, so another writer shows up here, before a row
        // has been touched, rather than in the middle of Write.
        db.exec("BEGIN IMMEDIATE");
    } catch (const SQLite::Exception& e) {
        if (IsBusy(e)) {
            return TSaveOutcome::Busy;
        }
        throw EDatabaseError(connection.WriteFailure(e.what()));
    }
    try {
        Write(db, plan);
        // Write's statements are already finalized when it returns, so none of them is still open
        // at the COMMIT.
        db.exec("COMMIT");
        return TSaveOutcome::Saved;
    } catch (const SQLite::Exception& e) {
        // A failed COMMIT can leave the transaction open; the rollback may find none.
        try {
            db.exec("ROLLBACK");
        } catch (const SQLite::Exception&) {
        }
        // Looked at only after the rollback, so that Busy leaves no half-done transaction on the
        // connection and the caller can simply save again.
        if (IsBusy(e)) {
            return TSaveOutcome::Busy;
        }
        throw EDatabaseError(connection.WriteFailure(e.what()));
    }
}
