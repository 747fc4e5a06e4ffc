#include "journal_window.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "application.h"
#include "clock.h"
#include "fonts.h"
#include "journal.h"

namespace {

const QString kMomentShown = QStringLiteral("yyyy-MM-dd HH:mm:ss");

}  // namespace

TJournalWindow::TJournalWindow(TJournal& journal, TApplication& application, QWidget* parent)
    : QWidget(parent, Qt::Window), journal_(journal), application_(application) {
    setObjectName(QStringLiteral("JournalWindow"));
    setWindowTitle(QStringLiteral("Журнал звонков"));
    // The program's own font, as its other windows have: the platform's default is another
    // face on each system, and under Wine a serif one.
    setFont(MsSansSerif(8));
    resize(760, 440);

    CheckBox1 = new QCheckBox(QStringLiteral("Только за день:"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    DateTimePicker1 = new QDateEdit(application_.Clock().Now().date(), this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setCalendarPopup(true);
    DateTimePicker1->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    Button1 = new QPushButton(QStringLiteral("Обновить"), this);
    Button1->setObjectName(QStringLiteral("Button1"));

    StringGrid1 = new QTableWidget(0, 2 + TJournalEntry::kColumns, this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setHorizontalHeaderLabels({QStringLiteral("Время"), QStringLiteral("Событие"),
                                            QStringLiteral("Слот"), QStringLiteral("Расписание"),
                                            QStringLiteral("Порт"), QStringLiteral("Опоздание, с"),
                                            QStringLiteral("Текст")});
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->verticalHeader()->hide();
    StringGrid1->horizontalHeader()->setStretchLastSection(true);

    auto* filter = new QHBoxLayout;
    filter->addWidget(CheckBox1);
    filter->addWidget(DateTimePicker1);
    filter->addStretch();
    filter->addWidget(Button1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filter);
    layout->addWidget(StringGrid1);

    connect(CheckBox1, &QCheckBox::toggled, this,
            [this] { application_.Guard([this] { Fill(); }); });
    // Picking a day means showing it.
    connect(DateTimePicker1, &QDateEdit::dateChanged, this, [this] {
        application_.Guard([this] {
            const QSignalBlocker quiet(CheckBox1);
            CheckBox1->setChecked(true);
            Fill();
        });
    });
    connect(Button1, &QPushButton::clicked, this,
            [this] { application_.Guard([this] { Reload(); }); });
}

void TJournalWindow::Reload() {
    journal_.Flush();
    Read(application_.Clock().Now().date().addDays(1 - kRecentDays));
    Fill();
}

void TJournalWindow::Read(const QDate& since) {
    // Only the files the shown days need: all twelve take a good part of a second to read.
    entries_ = journal_.File().ReadSince(since);
    readSince_ = since;
}

void TJournalWindow::Fill() {
    QDate from;
    QDate to;
    if (CheckBox1->isChecked()) {
        from = to = DateTimePicker1->date();
    } else {
        // A clock set back leaves later days in the journal: they are shown too.
        from = application_.Clock().Now().date().addDays(1 - kRecentDays);
        to = QDate(9999, 12, 31);
    }
    if (from < readSince_) {
        Read(from);
    }
    const std::vector<TJournalEntry> rows = NewestFirst(entries_, from, to);
    StringGrid1->setRowCount(static_cast<int>(rows.size()));
    for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
        const TJournalEntry& entry = rows[static_cast<size_t>(row)];
        QStringList cells{entry.at.toString(kMomentShown), entry.kind};
        cells << entry.columns;
        for (int column = 0; column < StringGrid1->columnCount(); ++column) {
            StringGrid1->setItem(row, column, new QTableWidgetItem(cells.value(column)));
        }
    }
    StringGrid1->resizeColumnsToContents();
}
