#include "store_report.h"

#include <QStringList>
#include <optional>
#include <vector>

#include "ado_connection.h"
#include "ado_table.h"
#include "application.h"
#include "entry_rules.h"
#include "store_check.h"
#include "time_parse.h"

namespace {

constexpr int kSlots = 40;
// Enough of the names to show where the layout departs from the usual one.
constexpr int kColumnsShown = 6;

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

// Slot k as the editing tab shows it.
QString SlotName(int slot) {
    if (slot > kSlots) {
        return QStringLiteral("столбец %1").arg(slot);
    }
    const bool start = slot <= 20;
    const int lesson = start ? slot : slot - 20;
    return QStringLiteral("%1 %2-го занятия")
        .arg(start ? QStringLiteral("начало") : QStringLiteral("конец"))
        .arg(lesson);
}

QString RecordLine(const TTableCheck& check) {
    const QString table = Text(check.Table);
    if (check.Records == 0) {
        return QStringLiteral(
                   "в таблице %1 нет ни одной записи: звонков не будет, пока «Записать» не "
                   "создаст её")
            .arg(table);
    }
    return QStringLiteral(
               "в таблице %1 записей: %2, а должна быть одна: лишние записи сбивают "
               "расписание, оставьте одну")
        .arg(table)
        .arg(check.Records);
}

QString ColumnLine(const TTableCheck& check, char prefix) {
    QStringList names;
    for (int i = 0; i < static_cast<int>(check.UnusualColumns.size()); ++i) {
        if (i == kColumnsShown) {
            names << QStringLiteral("…");
            break;
        }
        names << Text(check.UnusualColumns[static_cast<size_t>(i)]);
    }
    return QStringLiteral(
               "столбцы таблицы %1 не %2…%3 по порядку (%4; всего %5): звонки берут время и "
               "включение по порядку столбцов, а не по их именам")
        .arg(Text(check.Table))
        .arg(QLatin1Char(prefix) + QString::number(1))
        .arg(QLatin1Char(prefix) + QString::number(kSlots))
        .arg(names.join(QStringLiteral(", ")))
        .arg(check.UnusualColumns.size());
}

QString FlagLine(const TTableCheck& check) {
    QStringList values;
    for (const auto& [name, value] : check.OddFlags) {
        values << QStringLiteral("%1 = '%2'").arg(Text(name), Text(value));
    }
    return QStringLiteral(
               "в таблице %1 есть значения, которые не 0, 1, true и не false (%2): такой "
               "звонок включён, если значение — число, отличное от нуля")
        .arg(Text(check.Table), values.join(QStringLiteral(", ")));
}

// The slot, its text, and what "Записать" makes of the text the editor loads from it, so a
// text whose hour the editor reads otherwise (02:00:00 PM as 2) is seen before it is written.
QString SlotLine(const TSlotText& slot, const TimeFormat& format) {
    if (slot.Text.empty()) {
        return QStringLiteral("%1: времени нет — введите его").arg(SlotName(slot.Slot));
    }
    const std::optional<TimeOfDay> time =
        ParseTime(ComposeEntry(SplitStoredTime(Text(slot.Text))).toStdString());
    if (!time) {
        return QStringLiteral("%1: «%2» — введите время заново")
            .arg(SlotName(slot.Slot), Text(slot.Text));
    }
    return QStringLiteral("%1: «%2», после «Записать» — «%3»")
        .arg(SlotName(slot.Slot), Text(slot.Text), Text(FormatTimeText(format, *time)));
}

}  // namespace

TStoreReport::TStoreReport(TApplication& application, TADOTable& times, TADOTable& flags)
    : application_(application),
      times_(times),
      flags_(flags),
      checked_(application.CurrentTimeFormat()) {}

void TStoreReport::AtOpen() {
    QStringList lines;
    for (const auto& [table, prefix] :
         {std::pair<TADOTable*, char>{&times_, 'z'}, {&flags_, 'r'}}) {
        const TTableCheck check = CheckTable(*table, prefix, kSlots);
        if (check.Records != 1) {
            lines << RecordLine(check);
        }
        if (!check.UnusualColumns.empty()) {
            lines << ColumnLine(check, prefix);
        }
        if (!check.OddFlags.empty()) {
            lines << FlagLine(check);
        }
    }
    if (!lines.isEmpty()) {
        application_.ShowException(
            QStringLiteral("Таблицы расписания в %1 устроены не так, как их записывает "
                           "программа:\n\n• %2.\n\nПрограмма работает дальше с тем, что есть.")
                .arg(Text(times_.Connection().FileName()), lines.join(QStringLiteral(";\n• "))));
    }
    checked_ = application_.CurrentTimeFormat();
    ReportSlotsThatCannotRing();
}

void TStoreReport::TimeFormatChanged() {
    if (application_.CurrentTimeFormat() == checked_) {
        return;
    }
    checked_ = application_.CurrentTimeFormat();
    ReportSlotsThatCannotRing();
}

void TStoreReport::ReportSlotsThatCannotRing() {
    const std::vector<TSlotText> silent = SlotsThatCannotRing(times_, flags_, checked_);
    if (silent.empty()) {
        return;
    }
    QStringList lines;
    for (const TSlotText& slot : silent) {
        lines << SlotLine(slot, checked_);
    }
    application_.ShowException(
        QStringLiteral("Эти звонки не прозвучат: их время записано не так, как часы компьютера "
                       "показывают время сейчас.\n\n%1\n\nНажмите «Записать» на вкладке "
                       "«Редактирование звонков»: все времена будут записаны заново в нынешнем "
                       "виде, и звонки снова зазвучат.")
            .arg(lines.join(QLatin1Char('\n'))));
}
