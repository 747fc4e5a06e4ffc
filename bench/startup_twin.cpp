// The main window's widget tree with the same style, fonts, colours and places, and the hidden
// About window, but no store, no port and no bell timer: what the start-up would cost if
// the program did nothing but show its windows. The bound edits and check boxes are plain
// ones here.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>

#include "classic_style.h"
#include "first_paint_exit.h"
#include "fonts.h"
#include "form_layout.h"
#include "oprog.h"
#include "up_down.h"

namespace {

constexpr int kSlots = 40;

void AddCaption(QWidget* parent, int left, int top, const QFont& font, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    label->move(left, top);
    label->adjustSize();
}

void BuildTimetablePage(QWidget* page) {
    auto* group = new QGroupBox(QStringLiteral("Занятия"), page);
    group->setGeometry(16, 8, 649, 409);
    group->setFont(MsSansSerif(8, true));
    const QColor background(187, 225, 227);
    SetBackground(group, background);
    for (int half = 0; half < 2; ++half) {
        AddCaption(group, 80 + 296 * half, 24, MsSansSerif(8, true), QStringLiteral("Начало"));
        AddCaption(group, 184 + 296 * half, 24, MsSansSerif(8, true), QStringLiteral("Конец"));
    }
    for (int lesson = 1; lesson <= 20; ++lesson) {
        const bool right = lesson > 10;
        const int top = 48 + 32 * ((lesson - 1) % 10);
        AddCaption(group, right ? 328 : 40, top, MsSansSerif(12, true),
                   QStringLiteral("%1.").arg(lesson));
        for (const int left : {right ? 368 : 72, right ? 464 : 168}) {
            auto* edit = new QLineEdit(group);
            edit->setGeometry(left, top, 65, 21);
            edit->setFont(MsSansSerif(8, true));
            QPalette palette = edit->palette();
            palette.setColor(QPalette::Base, background);
            edit->setPalette(palette);
        }
    }
}

void BuildEditorPage(QWidget* page) {
    const int hourLefts[] = {56, 376, 200, 520};
    for (const auto& [left, top, text] : {std::tuple{56, 8, "Начало занятия"},
                                          {376, 8, "Начало занятия"},
                                          {200, 8, "Конец занятия"},
                                          {528, 8, "Конец занятия"},
                                          {64, 24, "Час"},
                                          {120, 24, "Мин"},
                                          {160, 24, "Вкл."},
                                          {304, 24, "Вкл."},
                                          {480, 24, "Вкл."},
                                          {632, 24, "Вкл."}}) {
        AddCaption(page, left, top, page->font(), QString::fromUtf8(text));
    }
    QFont lessonFont = page->font();
    lessonFont.setBold(true);
    lessonFont.setPixelSize(16);
    for (int lesson = 1; lesson <= 20; ++lesson) {
        auto* label = new QLabel(QStringLiteral("%1.").arg(lesson), page);
        label->setFont(lessonFont);
        SetTextColor(label, Qt::red);
        label->move(lesson > 10 ? 344 : 32, 40 + 24 * ((lesson - 1) % 10));
        label->adjustSize();
    }
    auto* button = new QPushButton(QStringLiteral("Записать"), page);
    button->setGeometry(264, 384, 153, 25);
    for (int slot = 1; slot <= kSlots; ++slot) {
        const int left = hourLefts[(slot - 1) / 10];
        const int top = 40 + 24 * ((slot - 1) % 10);
        for (const auto& [offset, max] : {std::pair{0, 23}, {56, 59}}) {
            auto* edit = new QLineEdit(QStringLiteral("0"), page);
            edit->setGeometry(left + offset, top, 25, 21);
            new TUpDown(edit, max, page);
        }
        auto* box = new QCheckBox(page);
        box->setGeometry(left + 112, top, 17, 17);
    }
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    InstallFontSubstitutes();
    InstallClassicStyle();

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Подача звонков"));
    window.setFont(MsSansSerif(8));
    auto* client = new QWidget(&window);
    client->setFixedSize(735, 550);
    SetBackground(client, QColor(220, 225, 241));
    window.setCentralWidget(client);

    const QFont strip = TimesNewRoman(12, true);
    AddLabel(client, "Label1", 32, 16, strip,
             QStringLiteral("Программа запущена: Вторник, 05.03.2024 г."));
    AddLabel(client, "Label3", 392, 16, strip, QStringLiteral("Время:"));
    AddLabel(client, "Label2", 448, 16, strip);
    AddLabel(client, "Label4", 584, 16, strip, QStringLiteral("LPT порт"));
    auto* ports = new QComboBox(client);
    ports->setEditable(true);
    ports->setGeometry(656, 13, 57, 24);
    ports->setFont(MsSansSerif(10, true));
    ports->lineEdit()->setTextMargins(-2, 0, -2, 0);
    ports->addItem(QStringLiteral("$378"));

    auto* pages = new QTabWidget(client);
    pages->setGeometry(24, 48, 689, 449);
    pages->setFont(MsSansSerif(8, true));
    auto* timetable = new QWidget;
    pages->addTab(timetable, QStringLiteral("Расписание звонков"));
    auto* editor = new QWidget;
    pages->addTab(editor, QStringLiteral("Редактирование звонков"));
    BuildTimetablePage(timetable);
    BuildEditorPage(editor);
    pages->setCurrentWidget(editor);

    AddLabel(client, "Label38", 48, 504, MsSansSerif(8));
    QLabel* maker = AddLabel(client, "Label35", 296, 512, TimesNewRoman(14, true, true),
                             QStringLiteral("Разработчики zvonar"));
    SetTextColor(maker, QColor(0, 0, 128));
    QMenu* menu = window.menuBar()->addMenu(QStringLiteral("Управление"));
    menu->addAction(QStringLiteral("Закрыть"));
    window.menuBar()->addAction(QStringLiteral("О программе"));
    window.adjustSize();
    window.setFixedSize(window.size());
    window.move(167, 72);

    Toprogr about;  // made hidden at start, as the program does
    new TFirstPaintExit(window);
    window.show();
    window.activateWindow();
    return QApplication::exec();
}
