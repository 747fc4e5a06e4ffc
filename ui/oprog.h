#pragma once

#include <QWidget>

class QLabel;

// The About window: five labels and nothing else. Closing it hides it.
class Toprogr : public QWidget {
    Q_OBJECT

  public:
    explicit Toprogr(QWidget* parent = nullptr);

  private:
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label5;
    QLabel* Label4;
    QLabel* Label3;
};
