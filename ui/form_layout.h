#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QWidget;

// Small pieces of the windows' declarative layout.

// A label at its place, sized to its text.
QLabel* AddLabel(QWidget* parent, const char* name, int left, int top, const QFont& font,
                 const QString& text = {});
void SetTextColor(QWidget* widget, const QColor& color);
void SetBackground(QWidget* widget, const QColor& color);
