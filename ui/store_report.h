#pragma once

#include "time_format.h"

class TADOTable;
class TApplication;

// Tells the operator about a timetable that will not work as it looks: tables that are not
// laid out as the program writes them, and enabled slots whose text the clock never shows
// (a store written under other time settings, or by hand). Each finding is one box.
class TStoreReport {
  public:
    TStoreReport(TApplication& application, TADOTable& times, TADOTable& flags);

    // Once the tables have opened.
    void AtOpen();
    // After the system announced new settings: the slots again, when the time format is
    // not the one they were last checked under.
    void TimeFormatChanged();

  private:
    void ReportSlotsThatCannotRing();

    TApplication& application_;
    TADOTable& times_;
    TADOTable& flags_;
    TimeFormat checked_;
};
