#include "bell_tick.h"

#include "ado_table.h"
#include "bell_rules.h"

void RunBellTick(const QString& current, TADOTable& times, TADOTable& flags,
                 const TBellTickActions& actions) {
    const QString stop = StopText(current);
    const int columns = times.FieldCount();
    for (int i = 0; i < columns; ++i) {
        const QString slot = QString::fromStdString(times.Fields(i).AsString());
        const QString flag = QString::fromStdString(flags.Fields(i).AsString());
        if (slot == current && flag == QLatin1String("True")) {
            actions.ShowStatus(stop);
            if (!actions.LineIsOn()) {
                actions.ToggleLine();
            }
        }
        if (current == stop) {
            actions.ShowStatus(QStringLiteral("окончание звонка"));
            if (actions.LineIsOn()) {
                actions.ToggleLine();
            }
        }
        times.Next();
    }
}
