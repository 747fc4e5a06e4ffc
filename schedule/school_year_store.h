#pragma once

#include <optional>

#include "school_year.h"

class TADOConnection;

namespace SQLite {
class Database;
}

// The plan's tables beside zvon and vkl: raspisaniya (the further timetables), nedelya (the
// week), kalendar and nastroyki (the manual ring's length, 5 s where it is not set). A file
// without any of them has no plan.
std::optional<SchoolYear> LoadSchoolYear(SQLite::Database& db);

enum class TSaveOutcome {
    Saved,
    // Another program holds the file: nothing was written and nothing waited; try again.
    Busy,
};

// Checks the plan, then writes it whole in one transaction, creating the tables the first
// time. It tries once: a file another program holds is Busy, with nothing written, after no
// more wait than the connection's own (none, for the window's connection once it has
// started). Throws EDatabaseError, with nothing written, for a plan that fails its checks
// or a write the file refuses.
TSaveOutcome SaveSchoolYear(TADOConnection& connection, const SchoolYear& plan);
