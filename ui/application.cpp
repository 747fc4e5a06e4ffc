#include "application.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include "dialogs.h"
#include "error_text.h"
#include "locale_time_format.h"

TApplication::TApplication(TDialogs& dialogs, const TClock& clock, TimeFormat timeFormat,
                           QString title)
    : dialogs_(dialogs),
      clock_(clock),
      timeFormat_(std::move(timeFormat)),
      title_(std::move(title)),
      shortDate_([](const QDate& date) {
          return QString::fromStdString(FormatShortDate(date.year(), date.month(), date.day()));
      }) {}

QString TApplication::TimeText(const QTime& time) const {
    return QString::fromStdString(
        FormatTimeText(timeFormat_, TimeOfDay{time.hour(), time.minute(), time.second()}));
}

void TApplication::ShowException(const QString& message) {
    dialogs_.ShowError(title_, ErrorBoxText(message));
}

void TApplication::Terminate() {
    terminated_ = true;
    if (running_) {
        // Queued, so the handler that asked runs on to its end first.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    }
}

int TApplication::Run() {
    running_ = true;
    if (terminated_) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    }
    const int status = QCoreApplication::exec();
    running_ = false;
    return status;
}

void TApplication::RegisterForm(QWidget* form, std::function<void()> onActivate) {
    forms_.push_back(Form{form, std::move(onActivate)});
    form->installEventFilter(this);
    connect(form, &QObject::destroyed, this, [this](QObject* gone) {
        std::erase_if(forms_, [gone](const Form& f) { return f.widget == gone; });
    });
}

bool TApplication::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::WindowActivate) {
        for (const Form& form : forms_) {
            if (form.widget != watched) {
                continue;
            }
            const bool cameBack = lastActiveForm_ != form.widget;
            lastActiveForm_ = form.widget;
            if (cameBack && form.onActivate) {
                Guard(form.onActivate);
            }
            break;
        }
    } else if (event->type() == QEvent::LocaleChange && !forms_.empty() &&
               watched == forms_.front().widget) {
        // The user's settings changed: new time texts take the new form.
        timeFormat_ = TimeFormatFromLocale();
    }
    return QObject::eventFilter(watched, event);
}
