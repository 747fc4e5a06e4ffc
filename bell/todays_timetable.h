#pragma once

#include <QDate>
#include <chrono>
#include <optional>
#include <string>

#include "bell_tick.h"
#include "school_year.h"
#include "school_year_store.h"

class TADOConnection;
class TADOTable;

// The plan's form of a day of the clock's.
std::chrono::year_month_day CalendarDate(const QDate& date);

// Which timetable the bell rings today, decided again whenever the date is another than at
// the last tick (each midnight, or a clock set to another day).
class TTodaysTimetable {
  public:
    // Reads the plan of an open store; a file without one rings timetable 1 every day.
    // Throws, keeping timetable 1 every day, when the plan cannot be used.
    void Load(TADOConnection& connection);
    // Saves the plan whole and rings by it from the next tick, once the file has taken it.
    TSaveOutcome Save(TADOConnection& connection, const SchoolYear& plan);
    const std::optional<SchoolYear>& Plan() const { return plan_; }

    // The timetable for this date; none on a day without bells.
    std::optional<int> Active(const QDate& today);
    // Its name, for the journal; empty on a day without bells.
    std::string Name(const QDate& today);
    // The slots the tick walks today: zvon/vkl for timetable 1, the stored slots of another,
    // and slots that never ring on a day without bells, so that stop ticks still end a ring.
    TBellSlots Slots(const QDate& today, TADOTable& times, TADOTable& flags);

  private:
    std::optional<SchoolYear> plan_;
    QDate decidedFor_;
    std::optional<int> active_ = kMainTimetable;
};
