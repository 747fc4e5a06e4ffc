#include "todays_timetable.h"

#include "ado_connection.h"
#include "database_error.h"

std::chrono::year_month_day CalendarDate(const QDate& date) {
    return std::chrono::year{date.year()} / date.month() / date.day();
}

void TTodaysTimetable::Load(TADOConnection& connection) {
    plan_.reset();
    decidedFor_ = QDate();
    try {
        plan_ = LoadSchoolYear(connection.Database());
    } catch (const EDatabaseError& error) {
        throw EDatabaseError(
            std::string("Расписания и календарь не прочитаны, звонки идут по основному "
                        "расписанию каждый день:\n") +
            error.what());
    }
}

TSaveOutcome TTodaysTimetable::Save(TADOConnection& connection, const SchoolYear& plan) {
    const TSaveOutcome outcome = SaveSchoolYear(connection, plan);
    if (outcome == TSaveOutcome::Saved) {
        plan_ = plan;
        decidedFor_ = QDate();
    }
    return outcome;
}

std::optional<int> TTodaysTimetable::Active(const QDate& today) {
    if (today != decidedFor_) {
        active_ = ActiveTimetable(plan_ ? &*plan_ : nullptr, CalendarDate(today));
        decidedFor_ = today;
    }
    return active_;
}

std::string TTodaysTimetable::Name(const QDate& today) {
    const std::optional<int> active = Active(today);
    if (active == kMainTimetable) {
        return kMainTimetableName;
    }
    const NamedTimetable* other = active && plan_ ? plan_->Find(*active) : nullptr;
    return other != nullptr ? other->Name : std::string();
}

TBellSlots TTodaysTimetable::Slots(const QDate& today, TADOTable& times, TADOTable& flags) {
    const std::optional<int> active = Active(today);
    if (active == kMainTimetable) {
        return ReadBellSlots(times, flags);
    }
    const NamedTimetable* other = active && plan_ ? plan_->Find(*active) : nullptr;
    TBellSlots stored;
    stored.timetable = active.value_or(0);
    TimetableRecord silent;
    const TimetableRecord& record = other != nullptr ? other->Slots : silent;
    for (size_t k = 0; k < record.Times.size(); ++k) {
        stored.walk.push_back({QString::fromStdString(record.Times.at(k)), record.Rings.at(k)});
    }
    return stored;
}
