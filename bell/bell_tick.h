#pragma once

#include <QDateTime>
#include <QString>
#include <exception>
#include <functional>
#include <vector>

class TADOTable;
class TBellTickHistory;

// How one tick reaches the bell line and the bell status.
struct TBellTickActions {
    // The time text of a time of day: the one formatter of every time text.
    std::function<QString(const QTime&)> TimeText;
    std::function<bool()> LineIsOn;
    std::function<void()> ToggleLine;
    std::function<void(const QString&)> ShowStatus;
    // Ends a ring left on another port than the selected one, after a change of port.
    std::function<void()> ClearOtherPorts;
    // A slot (numbered from 1) rings, this many seconds after its own second; optional.
    std::function<void(int slot, int lateSeconds)> SlotRings;
    // A ring by hand holds the line: no stop ends it; optional.
    std::function<bool()> HeldByHand;
};

// One slot as the tick sees it.
struct TBellSlot {
    QString text;
    bool enabled;
};

// The slots a tick walks, in order; a read that failed ends them, and is rethrown by the
// tick once the slots read have been handled.
struct TBellSlots {
    std::vector<TBellSlot> walk;
    // The timetable they are of (1 is zvon/vkl), so that each ring is told from another
    // timetable's.
    int timetable = 1;
    std::exception_ptr failure;
};

// Timetable 1's slots, by column position of zvon and vkl.
TBellSlots ReadBellSlots(TADOTable& times, TADOTable& flags);

// One tick's decision. It walks the slots by column position, switching the line on at an
// enabled slot whose text is the current text and off on a stop tick, checking both at
// every slot. Seconds slept through since the last tick are looked at too: a slot whose
// second was skipped rings now, and lasts to the first stop second at least a second after
// now; a ring whose stop second was skipped ends now, unless a slot rings late at this tick.
// While a ring by hand holds the line no stop switches it off; the history still notes where
// the scheduled ring ended.
// Throws what the store throws; the slots before a failing one have been handled.
void RunBellTick(const QDateTime& now, const TBellSlots& read, TBellTickHistory& history,
                 const TBellTickActions& actions);
// The tick over timetable 1.
void RunBellTick(const QDateTime& now, TADOTable& times, TADOTable& flags,
                 TBellTickHistory& history, const TBellTickActions& actions);
