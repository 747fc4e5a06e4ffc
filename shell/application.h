#pragma once

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTime>
#include <QWidget>
#include <exception>
#include <functional>
#include <vector>

#include "time_format.h"

class TClock;
class TDialogs;

// The application object's services: the title, the error box, the time texts, the end
// request, and which of the program's windows was active last.
class TApplication : public QObject {
    Q_OBJECT

  public:
    TApplication(TDialogs& dialogs, const TClock& clock, TimeFormat timeFormat, QString title);

    TDialogs& Dialogs() const { return dialogs_; }
    const TClock& Clock() const { return clock_; }
    const QString& Title() const { return title_; }

    const TimeFormat& CurrentTimeFormat() const { return timeFormat_; }
    void SetTimeFormat(const TimeFormat& format) { timeFormat_ = format; }
    // The time text of a time of day under the current settings.
    QString TimeText(const QTime& time) const;

    // The date in the user's short date format.
    using DateFormatter = std::function<QString(const QDate&)>;
    QString ShortDateText(const QDate& date) const { return shortDate_(date); }
    void SetShortDateFormatter(DateFormatter formatter) { shortDate_ = std::move(formatter); }

    // Runs one event handler; whatever it throws is shown in the error box, and the program
    // goes on. Once the start-up is cut short (EndFromSystem) no handler runs any more.
    template <class Handler>
    void Guard(Handler&& handler) {
        if (startUpCut_) {
            return;
        }
        try {
            handler();
        } catch (const std::exception& error) {
            ShowException(QString::fromStdString(error.what()));
        } catch (...) {
            ShowException(QStringLiteral("Unknown error"));
        }
    }
    void ShowException(const QString& message);
    // Hears the text of every error box as it opens (the journal).
    void SetErrorShown(std::function<void(const QString&)> hook) { errorShown_ = std::move(hook); }

    // The end request: the event loop stops at its next turn; one made before the loop runs
    // takes effect as soon as it starts, once the shown main window has had its first
    // activation (with the boxes that it opens).
    void Terminate();
    bool Terminated() const { return terminated_; }
    int Run();

    // The operating system's end request (a shutdown, a logout, Ctrl+C). In the event loop it
    // is the end request. Before the loop runs, while the start-up waits in a box, no turn of
    // the loop would ever come: the boxes close and the start-up is cut short, so that the
    // program ends with status 0 without touching the port or the file.
    void EndFromSystem();
    bool StartUpCut() const { return startUpCut_; }

    // A window of the program. Its activation handler runs when it becomes active while
    // another of the program's windows was the one active last (or none was yet); message
    // boxes do not count as the program's windows.
    void RegisterForm(QWidget* form, std::function<void()> onActivate = {});
    QWidget* LastActiveForm() const { return lastActiveForm_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // How long an end request made before the loop waits for the window system to activate
    // the main window before it runs the activation handler itself.
    static constexpr int kFirstActivationWaitMs = 2000;

    struct Form {
        QWidget* widget;
        std::function<void()> onActivate;
    };

    void PostEnd();
    // The form becomes the one active last and its handler runs.
    void Activated(const Form& form);

    TDialogs& dialogs_;
    const TClock& clock_;
    TimeFormat timeFormat_;
    QString title_;
    DateFormatter shortDate_;
    std::function<void(const QString&)> errorShown_;
    bool terminated_ = false;
    bool startUpCut_ = false;
    bool running_ = false;
    bool endAfterFirstActivation_ = false;
    std::vector<Form> forms_;
    QPointer<QWidget> lastActiveForm_;
};
