#include "times.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <optional>
#include <utility>
#include <vector>

#include "ado_connection.h"
#include "ado_table.h"
#include "application.h"
#include "bell_rules.h"
#include "bell_tick.h"
#include "clock.h"
#include "data_source.h"
#include "db_edit.h"
#include "dialogs.h"
#include "fonts.h"
#include "form_layout.h"
#include "journal.h"
#include "journal_window.h"
#include "lpt_constants.h"
#include "lpt_port_connection.h"
#include "maker.h"
#include "oprog.h"
#include "plan_window.h"
#include "schedule_editor.h"
#include "second_timer.h"
#include "start_banner.h"
#include "store_report.h"
#include "tick_error_reporter.h"
#include "window_border.h"

namespace {

constexpr int kClientWidth = 735;
constexpr int kClientHeight = 550;
const QString kJournalFile = QStringLiteral("zvonar-journal.tsv");

// The connection lives to the end of the process and is never released: its destructor
// would delete a driver service that it registered, and the system closes its handles when
// the process ends.
TLptPortConnection* KeepForProcessLifetime(std::unique_ptr<TLptPortConnection> connection) {
    static auto* const kept = new std::vector<TLptPortConnection*>;
    kept->push_back(connection.release());
    return kept->back();
}

}  // namespace

TForm1::TForm1(TApplication& application, LptPlatform& platform, QWidget* parent)
    : QMainWindow(parent),
      application_(application),
      platform_(platform),
      ADOConnection1(std::make_unique<TADOConnection>("Baza.db")),
      ADOTable1(std::make_unique<TADOTable>("ADOTable1", *ADOConnection1, "zvon")),
      ADOTable2(std::make_unique<TADOTable>("ADOTable2", *ADOConnection1, "vkl")),
      DataSource1(std::make_unique<TDataSource>(*ADOTable1)),
      DataSource2(std::make_unique<TDataSource>(*ADOTable2)),
      bellLine_(platform, [this] { return PortCodeForText(ComboBox1->currentText()); }),
      manualRing_(
          {[this](uint8_t code, bool on) { bellLine_.Set(code, on); },
           [this](uint8_t code) { journal_->ManualOn(QString::fromLatin1(PortLabel(code))); },
           [this](uint8_t code) { journal_->ManualOff(QString::fromLatin1(PortLabel(code))); },
           [this](uint8_t code) { journal_->RingOff(QString::fromLatin1(PortLabel(code))); }}) {
    setObjectName(QStringLiteral("Form1"));
    journal_ =
        new TJournal(QDir::current().absoluteFilePath(kJournalFile), application_.Clock(), this);
    bellLine_.SetSwitchedOff(
        [this](uint8_t code) { journal_->RingOff(QString::fromLatin1(PortLabel(code))); });
    journal_->Started();
    application_.SetErrorShown([this](const QString& text) { journal_->Error(text); });
    ADOTable2->SetBooleanColumns(true);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DataSource2->setObjectName(QStringLiteral("DataSource2"));
    setWindowTitle(QStringLiteral("Подача звонков"));
    setFont(MsSansSerif(8));

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setFixedSize(kClientWidth, kClientHeight);
    SetBackground(client, QColor(220, 225, 241));
    setCentralWidget(client);

    CreateTopStrip(client);
    CreatePages(client);
    CreateBottomStrip(client);
    CreateMenu();

    // The bell timer runs from the moment it exists: any message loop, an error box's
    // included, delivers its ticks from here on.
    tickErrors_ = new TTickErrorReporter(application_, this);
    journal_->SetFailureReport([this](const QString& text) { tickErrors_->Report(text); });
    Timer1 = new TSecondTimer(application_.Clock(), this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    connect(Timer1, &TSecondTimer::Timer, this, &TForm1::Timer1Timer);

    // A fixed border: the client area below the menu bar keeps its size.
    adjustSize();
    setFixedSize(size());
    UseSingleBorder(*this);
    move(167, 72);

    OpenStore();
    application_.Guard([this] { FormCreate(); });
}

TForm1::~TForm1() {
    // A save still waiting for the file ends before the store it writes to.
    editor_->AbandonSave();
    if (planWindow_ != nullptr) {
        planWindow_->AbandonSave();
    }
    application_.SetErrorShown({});
}

void TForm1::CreateTopStrip(QWidget* client) {
    const QFont strip = TimesNewRoman(12, true);
    Label1 = AddLabel(client, "Label1", 32, 16, strip);
    Label3 = AddLabel(client, "Label3", 392, 16, strip, QStringLiteral("Время:"));
    Label2 = AddLabel(client, "Label2", 448, 16, strip);
    Label4 = AddLabel(client, "Label4", 584, 16, strip, QStringLiteral("LPT порт"));

    ComboBox1 = new QComboBox(client);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    // The text names the port exactly as typed: no completion, and Enter does not swap a
    // text for a listed item that differs only in case.
    ComboBox1->setCompleter(nullptr);
    ComboBox1->setDuplicatesEnabled(true);
    ComboBox1->setGeometry(656, 13, 57, 24);
    ComboBox1->setFont(MsSansSerif(10, true));
    // A classic combo's edit has next to no inner margin. Qt's keeps 2 px on each side, which
    // would scroll the "$" of "$3BC" out of the 57-pixel box.
    ComboBox1->lineEdit()->setTextMargins(-2, 0, -2, 0);
    QPalette palette = ComboBox1->palette();
    palette.setColor(QPalette::Base, QColor(212, 208, 200));  // inactive caption text
    ComboBox1->setPalette(palette);
    ComboBox1->setToolTip(QStringLiteral("Адрес текущего базового порта LPT"));
    ComboBox1->setEditText(QStringLiteral("<...>"));
}

void TForm1::CreatePages(QWidget* client) {
    PageControl1 = new QTabWidget(client);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setGeometry(24, 48, 689, 449);
    PageControl1->setFont(MsSansSerif(8, true));

    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    PageControl1->addTab(TabSheet1, QStringLiteral("Расписание звонков"));
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Редактирование звонков"));

    CreateTimetableDisplay(TabSheet1);
    editor_ = new TScheduleEditor(TabSheet2, *DataSource2, application_, this);
    connect(editor_->Button1(), &QAbstractButton::clicked, this, &TForm1::Button1Click);
    connect(editor_, &TScheduleEditor::Saved, this,
            [this] { journal_->Saved(QString::fromStdString(kMainTimetableName)); });
    PageControl1->setCurrentWidget(TabSheet2);
}

void TForm1::CreateTimetableDisplay(QWidget* page) {
    GroupBox1 = new QGroupBox(QStringLiteral("Занятия"), page);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(16, 8, 649, 409);
    GroupBox1->setFont(MsSansSerif(8, true));
    const QColor background(187, 225, 227);
    SetBackground(GroupBox1, background);

    int labelNumber = 0;
    const auto addCaption = [&](int left, int top, const QFont& font, const QString& text) {
        auto* label = new QLabel(text, GroupBox1);
        label->setObjectName(QStringLiteral("GroupLabel%1").arg(++labelNumber));
        label->setFont(font);
        label->move(left, top);
        label->adjustSize();
    };
    const QFont heading = MsSansSerif(8, true);
    for (int half = 0; half < 2; ++half) {
        addCaption(80 + 296 * half, 24, heading, QStringLiteral("Начало"));
        addCaption(184 + 296 * half, 24, heading, QStringLiteral("Конец"));
    }

    const QFont number = MsSansSerif(12, true);
    for (int lesson = 1; lesson <= 20; ++lesson) {
        const bool right = lesson > 10;
        const int row = (lesson - 1) % 10;
        const int top = 48 + 32 * row;
        const int numberLeft = right ? 328 : (lesson == 10 ? 32 : 40);
        addCaption(numberLeft, top, number, QStringLiteral("%1.").arg(lesson));

        const int startSlot = lesson;
        const int endSlot = lesson + 20;
        const int startLeft = right ? 368 : 72;
        const int endLeft = right ? 464 : 168;
        for (const auto& [slot, left] : {std::pair{startSlot, startLeft}, {endSlot, endLeft}}) {
            auto* edit = new TDBEdit(*DataSource1, QStringLiteral("z%1").arg(slot), GroupBox1);
            edit->setObjectName(QStringLiteral("DBEdit%1").arg(slot));
            edit->setGeometry(left, top, 65, 21);
            edit->setFont(MsSansSerif(8, true));
            QPalette palette = edit->palette();
            palette.setColor(QPalette::Base, background);
            edit->setPalette(palette);
            displayEdits_.at(static_cast<size_t>(slot - 1)) = edit;
        }
    }
}

void TForm1::CreateBottomStrip(QWidget* client) {
    Label38 = AddLabel(client, "Label38", 48, 504, MsSansSerif(8));
    Label35 = AddLabel(client, "Label35", 296, 512, TimesNewRoman(14, true, true), MakerName());
    SetTextColor(Label35, QColor(0, 0, 128));
}

void TForm1::CreateMenu() {
    N1 = menuBar()->addMenu(QStringLiteral("Управление"));
    N1->setObjectName(QStringLiteral("N1"));
    QAction* N3 = N1->addAction(QStringLiteral("Закрыть"));
    N3->setObjectName(QStringLiteral("N3"));
    connect(N3, &QAction::triggered, this, &TForm1::N3Click);
    QAction* N4 = new QAction(QStringLiteral("Журнал звонков"), N1);
    N4->setObjectName(QStringLiteral("N4"));
    N1->insertAction(N3, N4);
    connect(N4, &QAction::triggered, this, &TForm1::N4Click);
    QAction* N5 = new QAction(QStringLiteral("Расписания и календарь"), N1);
    N5->setObjectName(QStringLiteral("N5"));
    N1->insertAction(N4, N5);
    connect(N5, &QAction::triggered, this, &TForm1::N5Click);
    QAction* N6 = new QAction(QStringLiteral("Подать звонок"), N1);
    N6->setObjectName(QStringLiteral("N6"));
    N1->insertAction(N4, N6);
    connect(N6, &QAction::triggered, this, &TForm1::N6Click);
    QAction* N2 = menuBar()->addAction(QStringLiteral("О программе"));
    N2->setObjectName(QStringLiteral("N2"));
    connect(N2, &QAction::triggered, this, &TForm1::N2Click);
}

void TForm1::OpenStore() {
    // Each component reports its own failure; the program runs on with what is closed.
    // Before the window shows no bell is due, so the start-up reads may wait out a commit
    // another program is making; after them the window's thread never waits on the file.
    constexpr int kStartUpLockWaitMs = 3000;
    ADOConnection1->WaitForLocks(kStartUpLockWaitMs);
    application_.Guard([this] { ADOConnection1->Open(); });
    application_.Guard([this] { ADOTable1->Open(); });
    application_.Guard([this] { ADOTable2->Open(); });
    storeReport_ = std::make_unique<TStoreReport>(application_, *ADOTable1, *ADOTable2);
    application_.Guard([this] { storeReport_->AtOpen(); });
    if (ADOConnection1->Connected()) {
        application_.Guard([this] { todaysTimetable_.Load(*ADOConnection1); });
    }
    ADOConnection1->WaitForLocks(0);
}

void TForm1::changeEvent(QEvent* event) {
    // The application has read the new settings by now (its filter sees the event first).
    if (event->type() == QEvent::LocaleChange && storeReport_) {
        application_.Guard([this] { storeReport_->TimeFormatChanged(); });
    }
    QMainWindow::changeEvent(event);
}

void TForm1::SetLabel(QLabel* label, const QString& text) {
    label->setText(text);
    label->adjustSize();
}

void TForm1::FormCreate() {
    TLptPortConnection* LptConnection =
        KeepForProcessLifetime(std::make_unique<TLptPortConnection>(platform_));
    bellLine_.SetConnection(LptConnection);
    if (!LptConnection->IsReady()) {
        const uint32_t code = platform_.GetLastError();
        application_.Dialogs().ShowMessage(
            QStringLiteral("ERROR"),
            QStringLiteral("Ошибка при создании объекта Lpt,  драйвер ERROR,  код = ") +
                QString::number(code));
        application_.Terminate();
    }

    ComboBox1->clear();
    ComboBox1->setEditText(QString());
    for (const LptPort& port : kLptPorts) {
        if (LptConnection->DetectPort(port.Code)) {
            ComboBox1->addItem(QString::fromLatin1(port.Label));
        }
    }
    if (ComboBox1->count() > 0) {
        ComboBox1->setCurrentIndex(0);
        ComboBox1->setEditText(ComboBox1->itemText(0));
    }
}

void TForm1::FormActivate() {
    const QDate today = application_.Clock().Now().date();
    SetLabel(Label1, StartBanner(today, application_.ShortDateText(today)));
    editor_->Load(*ADOTable1);
}

void TForm1::N2Click() {
    application_.Guard([this] {
        if (oprogr == nullptr) {
            return;
        }
        // A minimised window comes back as it was before, a maximised one stays so.
        oprogr->setWindowState(oprogr->windowState() & ~Qt::WindowMinimized);
        oprogr->show();
        oprogr->raise();
        oprogr->activateWindow();
    });
}

void TForm1::N3Click() {
    application_.Guard([this] { application_.Terminate(); });
}

void TForm1::N4Click() {
    application_.Guard([this] {
        if (journalWindow_ == nullptr) {
            journalWindow_ = new TJournalWindow(*journal_, application_, this);
        }
        journalWindow_->Reload();
        journalWindow_->setWindowState(journalWindow_->windowState() & ~Qt::WindowMinimized);
        journalWindow_->show();
        journalWindow_->raise();
        journalWindow_->activateWindow();
    });
}

void TForm1::N5Click() {
    application_.Guard([this] {
        if (planWindow_ == nullptr) {
            planWindow_ = new TPlanWindow(application_, *ADOConnection1, *ADOTable1, *ADOTable2,
                                          todaysTimetable_, this);
            connect(planWindow_, &TPlanWindow::Saved, this, &TForm1::PlanSaved);
        }
        // An open window keeps what the operator has not saved yet, and one still saving
        // keeps the plan it is writing.
        if (!planWindow_->isVisible() && !planWindow_->Saving()) {
            planWindow_->Reload();
        }
        planWindow_->setWindowState(planWindow_->windowState() & ~Qt::WindowMinimized);
        planWindow_->show();
        planWindow_->raise();
        planWindow_->activateWindow();
    });
}

void TForm1::PlanSaved() {
    application_.Guard([this] { journal_->Saved(QStringLiteral("Расписания и календарь")); });
}

void TForm1::N6Click() {
    application_.Guard([this] {
        const QDateTime now = application_.Clock().Now();
        const std::optional<SchoolYear>& plan = todaysTimetable_.Plan();
        manualRing_.Press(now, (plan ? *plan : SchoolYear()).ManualRingSeconds, SelectedPortCode(),
                          ScheduledPort(now));
        ReportFailedPortAccess();
    });
}

void TForm1::closeEvent(QCloseEvent* event) {
    application_.Guard([this] { application_.Terminate(); });
    event->accept();
}

void TForm1::Button1Click() {
    application_.Guard([this] { editor_->Save(*ADOTable1, *ADOTable2); });
}

uint8_t TForm1::SelectedPortCode() const {
    return bellLine_.SelectedPort();
}

bool TForm1::BellLineIsOn() {
    return bellLine_.IsOn();
}

void TForm1::ToggleBellLine() {
    bellLine_.Toggle();
}

TManualRing::ScheduledPort TForm1::ScheduledPort(const QDateTime& now) const {
    if (bellHistory_.ScheduledOn(now)) {
        return scheduledPort_;
    }
    return std::nullopt;
}

void TForm1::SwitchBellOffAtEnd() {
    manualRing_.Stop();
    bellLine_.ReleaseAll();
    journal_->Ended();
    journal_->Flush();
}

void TForm1::ReportFailedPortAccess() {
    const auto report = [this](const std::optional<TBellLine::Failure>& failure,
                               const QString& verb) {
        if (failure) {
            const auto [code, error] = *failure;
            tickErrors_->Report(QStringLiteral("Не удаётся %1 порт %2,  код = %3")
                                    .arg(verb, QString::fromLatin1(PortLabel(code)))
                                    .arg(error));
        }
    };
    report(bellLine_.TakeFailedRead(), QStringLiteral("прочитать"));
    report(bellLine_.TakeFailedWrite(), QStringLiteral("записать"));
}

void TForm1::Timer1Timer() {
    QDateTime now;
    try {
        // One reading of the clock for the shown time and the tick: two could fall either
        // side of a second, and the clock would show 9:44:59 over a ring of 9:45:00.
        now = application_.Clock().Now();
        SetLabel(Label2, application_.TimeText(now.time()));
        // A ring by hand goes where the box names before the tick looks at the ports.
        manualRing_.Follow(SelectedPortCode(), ScheduledPort(now));
        TBellTickActions actions;
        actions.TimeText = [this](const QTime& time) { return application_.TimeText(time); };
        actions.LineIsOn = [this] { return BellLineIsOn(); };
        actions.ToggleLine = [this] { ToggleBellLine(); };
        actions.ShowStatus = [this](const QString& text) { SetLabel(Label38, text); };
        actions.SlotRings = [this, &now](int slot, int lateSeconds) {
            scheduledPort_ = SelectedPortCode();
            journal_->RingOn(slot, QString::fromStdString(todaysTimetable_.Name(now.date())),
                             QString::fromLatin1(PortLabel(scheduledPort_)), lateSeconds);
        };
        actions.ClearOtherPorts = [this] { bellLine_.ReleaseOtherPorts(); };
        actions.HeldByHand = [this] { return manualRing_.Running(); };
        RunBellTick(now, todaysTimetable_.Slots(now.date(), *ADOTable1, *ADOTable2), bellHistory_,
                    actions);
    } catch (const std::exception& error) {
        // Never a box inside the tick: that would hold the timer up for as long as it is open.
        tickErrors_->Report(QString::fromStdString(error.what()));
    }
    // After the tick, also one that failed: a scheduled ring begun at this very tick keeps
    // the line on, and a failing store never holds a ring by hand on.
    if (now.isValid()) {
        manualRing_.Tick(now, ScheduledPort(now));
    }
    ReportFailedPortAccess();
}
