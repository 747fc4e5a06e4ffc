#include "up_down.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QToolButton>
#include <algorithm>

namespace {

constexpr int kEditWidth = 25;

QToolButton* ArrowButton(Qt::ArrowType arrow, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setArrowType(arrow);
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRepeat(true);
    return button;
}

}  // namespace

TUpDown::TUpDown(QLineEdit* associate, int max, QWidget* parent)
    : QWidget(parent),
      associate_(associate),
      max_(max),
      up_(ArrowButton(Qt::UpArrow, this)),
      down_(ArrowButton(Qt::DownArrow, this)) {
    setFocusPolicy(Qt::NoFocus);
    setGeometry(associate_->x() + kEditWidth, associate_->y(), kWidth, kHeight);
    const int upHeight = kHeight / 2;
    up_->setGeometry(0, 0, kWidth, upHeight);
    down_->setGeometry(0, upHeight, kWidth, kHeight - upHeight);
    connect(up_, &QToolButton::clicked, this, [this] { Step(1); });
    connect(down_, &QToolButton::clicked, this, [this] { Step(-1); });
    associate_->installEventFilter(this);
}

int TUpDown::Position() const {
    // The edits take any text. A whole number (blanks around it allowed) counts as the
    // nearest value in range, so 99 in an hour edit steps down to 22 and up to 23, and -4
    // steps up to 1. Any other text (empty, letters, "8:30") counts as 0.
    static const QRegularExpression kNumber(QStringLiteral("^\\s*([+-]?)(\\d+)\\s*$"));
    const QRegularExpressionMatch match = kNumber.match(associate_->text());
    if (!match.hasMatch()) {
        return 0;
    }
    if (match.captured(1) == QLatin1String("-")) {
        return 0;
    }
    // Past four digits no value can be in range; this also keeps toInt from overflowing.
    const QString digits = match.captured(2);
    QStringView significant = digits;
    while (significant.size() > 1 && significant.front() == QLatin1Char('0')) {
        significant = significant.mid(1);
    }
    if (significant.size() > 4) {
        return max_;
    }
    return std::clamp(significant.toInt(), 0, max_);
}

void TUpDown::Step(int delta) {
    const int next = std::clamp(Position() + delta, 0, max_);
    associate_->setText(QString::number(next));
}

bool TUpDown::eventFilter(QObject* watched, QEvent* event) {
    if (watched == associate_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
            Step(key->key() == Qt::Key_Up ? 1 : -1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
