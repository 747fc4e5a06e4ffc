#include "bell_tick.h"

#include <QStringList>
#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

#include "ado_table.h"
#include "bell_rules.h"
#include "bell_tick_history.h"

namespace {

const QString kRingEnded = QStringLiteral("окончание звонка");

bool IsStopText(const QString& text) {
    return text == StopText(text);
}

// The first stop second at least about a second after now: a ring begun late ends there.
// The tick after a stall comes at any moment of its second, the next one just after the
// second begins.
std::pair<QDateTime, QString> LateRingEnd(const QDateTime& now, const TBellTickActions& actions) {
    constexpr int kShortestMs = 990;
    constexpr int kLongestRingSeconds = 3600;
    const QDateTime second = WholeSecond(now);
    for (int s = 1; s <= kLongestRingSeconds; ++s) {
        const QDateTime candidate = second.addSecs(s);
        if (now.msecsTo(candidate) < kShortestMs) {
            continue;
        }
        const QString text = actions.TimeText(candidate.time());
        if (IsStopText(text)) {
            return {candidate, text};
        }
    }
    return {second.addSecs(1), StopText(actions.TimeText(now.time()))};
}

void StopLine(const TBellTickActions& actions) {
    actions.ShowStatus(kRingEnded);
    if (actions.LineIsOn()) {
        actions.ToggleLine();
    }
}

}  // namespace

// The walk reads every slot first, so that a late ring is known before any stop check.
TBellSlots ReadBellSlots(TADOTable& times, TADOTable& flags) {
    TBellSlots read;
    try {
        const int columns = times.FieldCount();
        for (int i = 0; i < columns; ++i) {
            const QString text = QString::fromStdString(times.Fields(i).AsString());
            const QString flag = QString::fromStdString(flags.Fields(i).AsString());
            read.walk.push_back({text, flag == QLatin1String("True")});
            times.Next();
        }
    } catch (...) {
        read.failure = std::current_exception();
    }
    return read;
}

void RunBellTick(const QDateTime& now, TADOTable& times, TADOTable& flags,
                 TBellTickHistory& history, const TBellTickActions& actions) {
    RunBellTick(now, ReadBellSlots(times, flags), history, actions);
}

void RunBellTick(const QDateTime& now, const TBellSlots& read, TBellTickHistory& history,
                 const TBellTickActions& actions) {
    const QString current = actions.TimeText(now.time());
    const QString stop = StopText(current);
    const bool stopTick = current == stop;

    const TBellTickHistory::Gap gap = history.Advance(now);
    QStringList skipped;
    for (const QTime& second : gap.skipped) {
        skipped << actions.TimeText(second);
    }
    // A gap too long to look at surely held a stop second.
    const bool stopSkipped = gap.tooLong || std::any_of(skipped.begin(), skipped.end(), IsStopText);

    const bool held = history.RingHeld(now);

    const std::vector<TBellSlot>& timetable = read.walk;
    const auto ringOf = [&read](size_t i) {
        return TBellTickHistory::Ring{read.timetable, static_cast<int>(i), read.walk[i].text};
    };
    std::vector<bool> ringsNow(timetable.size(), false);
    bool late = false;
    for (size_t i = 0; i < timetable.size(); ++i) {
        const int slot = static_cast<int>(i);
        if (!timetable[i].enabled || !history.MayRing(ringOf(i))) {
            continue;
        }
        if (timetable[i].text == current) {
            ringsNow[i] = true;
        } else if (const qsizetype at = skipped.indexOf(timetable[i].text); at >= 0) {
            late = true;
            history.NoteRang(ringOf(i));
            if (actions.SlotRings) {
                constexpr int kDaySeconds = 24 * 3600;
                const int lateBy = gap.skipped.at(static_cast<size_t>(at)).secsTo(now.time());
                actions.SlotRings(slot + 1, (lateBy + kDaySeconds) % kDaySeconds);
            }
        }
    }

    // The ring from before the gap, unless the line is wanted on now; on a stop tick the
    // walk's own stop checks end it.
    const bool scheduledHeld = late || held;
    const bool keepOn = scheduledHeld || (actions.HeldByHand && actions.HeldByHand());
    const bool ringsAtThisTick =
        std::find(ringsNow.begin(), ringsNow.end(), true) != ringsNow.end();
    const bool wantedOn = keepOn || ringsAtThisTick;
    if (stopSkipped && !stopTick && !wantedOn) {
        StopLine(actions);
    }
    for (size_t i = 0; i < timetable.size(); ++i) {
        if (ringsNow[i]) {
            history.NoteRang(ringOf(i));
            if (actions.SlotRings) {
                actions.SlotRings(static_cast<int>(i) + 1, 0);
            }
            actions.ShowStatus(stop);
            if (!actions.LineIsOn()) {
                actions.ToggleLine();
            }
        }
        if (stopTick && !keepOn) {
            StopLine(actions);
        }
    }
    if (late) {
        const auto [until, text] = LateRingEnd(now, actions);
        history.HoldRing(until);
        actions.ShowStatus(text);
        if (!actions.LineIsOn()) {
            actions.ToggleLine();
        }
    }
    if (stopTick || stopSkipped) {
        actions.ClearOtherPorts();
    }
    // The scheduled ring's own course, as if no hand held the line.
    const bool stopped = !scheduledHeld && (stopTick || (stopSkipped && !ringsAtThisTick));
    history.SetScheduledOn(late || (!stopped && (ringsAtThisTick || history.ScheduledOn(now))));
    if (read.failure) {
        std::rethrow_exception(read.failure);
    }
}
