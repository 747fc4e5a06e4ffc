#include "oprog.h"

#include <QEvent>
#include <QLabel>

#include "fonts.h"
#include "form_layout.h"
#include "maker.h"
#include "window_border.h"

Toprogr::Toprogr(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("oprogr"));
    setWindowTitle(QStringLiteral("О программе."));
    setFont(MsSansSerif(8));
    move(kPlace);
    resize(kWholeSize);

    Label1 = AddLabel(this, "Label1", 280, 24, TimesNewRoman(14, true),
                      QStringLiteral("Программа подачи звонков в учебном учреждении."));
    Label2 = AddLabel(this, "Label2", 80, 72, TimesNewRoman(12, true),
                      QStringLiteral("Внести расписание, проставить отметки возле необходимых "
                                     "звонков (вкл.) и перейти в закладку \"Расписание "
                                     "звонков\"."));
    Label5 = AddLabel(this, "Label5", 344, 520, TimesNewRoman(12, true), QStringLiteral("Сайт:"));

    QFont linkFont = TimesNewRoman(14, true);
    linkFont.setUnderline(true);
    Label4 = AddLabel(this, "Label4", 392, 520, linkFont, MakerAddress());
    SetTextColor(Label4, Qt::blue);
    Label4->setCursor(Qt::PointingHandCursor);

    Label3 = AddLabel(this, "Label3", 408, 568, TimesNewRoman(18, true), MakerName());
    SetTextColor(Label3, Qt::red);
}

bool Toprogr::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    switch (event->type()) {
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
            FitWholeWindow();
            break;
        default:
            break;
    }
    return handled;
}

void Toprogr::FitWholeWindow() {
    if (frameFitted_ || !isVisible()) {
        return;
    }
    frameFitted_ = ::FitWholeWindow(*this, QRect(kPlace, kWholeSize));
}
