#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

// Two arrow buttons right of an edit that step the number in it by 1 between 0 and a
// maximum, without wrapping. The Up and Down keys do the same while the edit has the focus.
// The up-down itself never takes the focus.
class TUpDown : public QWidget {
    Q_OBJECT

  public:
    static constexpr int kWidth = 16;
    static constexpr int kHeight = 21;

    // Placed at the edit's right edge (its left edge plus 25), on the edit's parent.
    TUpDown(QLineEdit* associate, int max, QWidget* parent);

    int Min() const { return 0; }
    int Max() const { return max_; }
    QLineEdit* Associate() const { return associate_; }
    QToolButton* UpButton() const { return up_; }
    QToolButton* DownButton() const { return down_; }

    // Moves the edit's number by delta within the range and writes it as plain digits.
    void Step(int delta);
    // The number the edit holds, as the up-down reads it (see the definition).
    int Position() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QLineEdit* associate_;
    int max_;
    QToolButton* up_;
    QToolButton* down_;
};
