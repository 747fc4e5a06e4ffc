#pragma once

#include <QString>
#include <functional>

class TADOTable;

// How one tick reaches the bell line and the bell status.
struct TBellTickActions {
    std::function<bool()> LineIsOn;
    std::function<void()> ToggleLine;
    std::function<void(const QString&)> ShowStatus;
};

// One tick's decision: walk the slots by column position, switch the line on at an enabled
// slot whose text is the current text, and off on a stop tick, checking both at every slot.
// Throws what the store throws; the slots before a failing one have been handled.
void RunBellTick(const QString& current, TADOTable& times, TADOTable& flags,
                 const TBellTickActions& actions);
