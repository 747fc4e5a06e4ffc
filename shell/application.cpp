#include "application.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <utility>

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
    const QString text = ErrorBoxText(message);
    if (errorShown_) {
        errorShown_(text);
    }
    dialogs_.ShowError(title_, text);
}

void TApplication::Terminate() {
    terminated_ = true;
    if (running_ && !endAfterFirstActivation_) {
        PostEnd();
    }
}

void TApplication::EndFromSystem() {
    if (running_) {
        Terminate();
        return;
    }
    terminated_ = true;
    startUpCut_ = true;
    dialogs_.CloseAll();
}

void TApplication::PostEnd() {
    // Queued, so the handler that asked runs on to its end first.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

int TApplication::Run() {
    running_ = true;
    if (terminated_) {
        // The window system activates a newly shown window only after the loop has started,
        // later than a queued end would run; and an end during a box would close the box.
        const bool awaitingActivation =
            !forms_.empty() && forms_.front().widget->isVisible() && lastActiveForm_ == nullptr;
        if (awaitingActivation) {
            endAfterFirstActivation_ = true;
            QTimer::singleShot(kFirstActivationWaitMs, this, [this] {
                if (endAfterFirstActivation_ && !forms_.empty()) {
                    // Never activated (a window manager that keeps the focus elsewhere).
                    Activated(forms_.front());
                }
            });
        } else {
            PostEnd();
        }
    }
    const int status = QCoreApplication::exec();
    running_ = false;
    endAfterFirstActivation_ = false;
    return status;
}

void TApplication::RegisterForm(QWidget* form, std::function<void()> onActivate) {
    forms_.push_back(Form{form, std::move(onActivate)});
    form->installEventFilter(this);
    connect(form, &QObject::destroyed, this, [this](QObject* gone) {
        std::erase_if(forms_, [gone](const Form& f) { return f.widget == gone; });
    });
}

void TApplication::Activated(const Form& form) {
    const bool thenEnd = std::exchange(endAfterFirstActivation_, false);
    lastActiveForm_ = form.widget;
    // A copy: the handler may change forms_.
    const std::function<void()> onActivate = form.onActivate;
    if (onActivate) {
        Guard(onActivate);
    }
    if (thenEnd) {
        PostEnd();
    }
}

bool TApplication::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::WindowActivate) {
        for (const Form& form : forms_) {
            if (form.widget != watched) {
                continue;
            }
            if (lastActiveForm_ != form.widget) {
                Activated(form);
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
