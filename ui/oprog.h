#pragma once

#include <QWidget>

class QLabel;

// The About window: five labels and nothing else. Closing it hides it.
class Toprogr : public QWidget {
    Q_OBJECT

  public:
    // The whole window, frame included, where the window system reports a frame; without one
    // (offscreen) the client area gets this size.
    static constexpr QSize kWholeSize{1011, 654};
    static constexpr QPoint kPlace{4, 74};

    explicit Toprogr(QWidget* parent = nullptr);

  protected:
    bool event(QEvent* event) override;

  private:
    void FitWholeWindow();

    bool frameFitted_ = false;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label5;
    QLabel* Label4;
    QLabel* Label3;
};
