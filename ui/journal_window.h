#pragma once

#include <QWidget>
#include <vector>

#include "journal_line.h"

class QCheckBox;
class QDateEdit;
class QPushButton;
class QTableWidget;
class TApplication;
class TJournal;

// "Журнал звонков": the journal's entries of the last days, or of one chosen day, newest
// first.
class TJournalWindow : public QWidget {
    Q_OBJECT

  public:
    static constexpr int kRecentDays = 7;

    TJournalWindow(TJournal& journal, TApplication& application, QWidget* parent = nullptr);

    // Writes out what the journal holds queued and reads its files again.
    void Reload();

  private:
    void Read(const QDate& since);
    void Fill();

    TJournal& journal_;
    TApplication& application_;
    std::vector<TJournalEntry> entries_;
    // The files read hold every entry from this day on.
    QDate readSince_;
    QCheckBox* CheckBox1 = nullptr;
    QDateEdit* DateTimePicker1 = nullptr;
    QPushButton* Button1 = nullptr;
    QTableWidget* StringGrid1 = nullptr;
};
