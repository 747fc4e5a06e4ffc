// zvonar-port-list: the program's start-up on the system's own port platform, as zvonar.exe
// runs it; it prints the ports the port box lists and ends.
#include <QComboBox>
#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

#include "bell_output_lock.h"
#include "lpt_platform.h"
#include "program.h"
#include "times.h"

int main(int argc, char** argv) {
    return RunProgram(
        argc, argv, DefaultLptPlatform(),
        [](TForm1& form) {
            const auto* box = form.findChild<QComboBox*>(QStringLiteral("ComboBox1"));
            std::printf("ports:");
            for (int i = 0; box != nullptr && i < box->count(); ++i) {
                std::printf(" %s", qPrintable(box->itemText(i)));
            }
            std::printf("\n");
            std::fflush(stdout);
            QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        },
        ParallelPortOutputs());
}
