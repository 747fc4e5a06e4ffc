#pragma once

#include <QMainWindow>
#include <array>
#include <cstdint>
#include <memory>
#include <utility>

#include "bell_line.h"
#include "bell_tick_history.h"
#include "manual_ring.h"
#include "todays_timetable.h"

class LptPlatform;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QTabWidget;
class TADOConnection;
class TADOTable;
class TApplication;
class TDataSource;
class TDBEdit;
class TJournal;
class TJournalWindow;
class TPlanWindow;
class TLptPortConnection;
class Toprogr;
class TScheduleEditor;
class TSecondTimer;
class TStoreReport;
class TTickErrorReporter;

// The main window: the clock, the port box, the timetable display, the editor, the bell
// status and the bell timer.
class TForm1 : public QMainWindow {
    Q_OBJECT

  public:
    static constexpr int kSlots = 40;

    // Creates the components, arms the bell timer, opens the store (each component that
    // cannot open shows its own error box) and runs FormCreate.
    TForm1(TApplication& application, LptPlatform& platform, QWidget* parent = nullptr);
    ~TForm1() override;

    // "О программе" shows this window.
    void SetAboutWindow(Toprogr* about) { oprogr = about; }

    void FormCreate();
    void FormActivate();
    void N2Click();
    void N3Click();
    void N4Click();
    void N5Click();
    void PlanSaved();
    // "Подать звонок": a ring by hand now, or the end of the one running.
    void N6Click();
    void Timer1Timer();
    void Button1Click();

    uint8_t SelectedPortCode() const;
    bool BellLineIsOn();
    void ToggleBellLine();
    // On the way out a ring in progress is cut off on every port this run switched on, so
    // the relay is not left closed.
    void SwitchBellOffAtEnd();

    TADOConnection& Connection() const { return *ADOConnection1; }
    TADOTable& Times() const { return *ADOTable1; }
    TADOTable& Flags() const { return *ADOTable2; }
    TLptPortConnection* PortConnection() const { return bellLine_.Connection(); }
    TScheduleEditor& Editor() const { return *editor_; }
    TTickErrorReporter& TickErrors() const { return *tickErrors_; }
    TJournal& Journal() const { return *journal_; }
    TApplication& Application() const { return application_; }
    TTodaysTimetable& TodaysTimetable() { return todaysTimetable_; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void CreateTopStrip(QWidget* client);
    void CreatePages(QWidget* client);
    void CreateTimetableDisplay(QWidget* page);
    void CreateBottomStrip(QWidget* client);
    void CreateMenu();
    void OpenStore();
    void SetLabel(QLabel* label, const QString& text);
    void ReportFailedPortAccess();
    // The port whose line a scheduled ring still wants, if one does.
    TManualRing::ScheduledPort ScheduledPort(const QDateTime& now) const;

    TApplication& application_;
    LptPlatform& platform_;
    // Made first, so that it hears the boxes of the store's opening.
    TJournal* journal_ = nullptr;

    // The store outlives the data sources, which outlive nothing that uses them.
    std::unique_ptr<TADOConnection> ADOConnection1;
    std::unique_ptr<TADOTable> ADOTable1;
    std::unique_ptr<TADOTable> ADOTable2;
    std::unique_ptr<TDataSource> DataSource1;
    std::unique_ptr<TDataSource> DataSource2;
    std::unique_ptr<TStoreReport> storeReport_;

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    std::array<TDBEdit*, kSlots> displayEdits_{};
    QLabel* Label38 = nullptr;
    QLabel* Label35 = nullptr;
    QMenu* N1 = nullptr;
    TSecondTimer* Timer1 = nullptr;
    TTickErrorReporter* tickErrors_ = nullptr;
    TScheduleEditor* editor_ = nullptr;

    Toprogr* oprogr = nullptr;
    TJournalWindow* journalWindow_ = nullptr;
    TPlanWindow* planWindow_ = nullptr;
    TBellLine bellLine_;
    TBellTickHistory bellHistory_;
    TTodaysTimetable todaysTimetable_;
    TManualRing manualRing_;
    // Where the last scheduled ring began: it stays there after a change of port.
    uint8_t scheduledPort_ = 0;
};
