#include "command_line.h"
#include "simulator.h"
#include "system_clock.h"

constexpr TCommandLineHelp kHelp = {
    "zvonar-sim",
    "Подача звонков на имитированном порту: каждое изменение регистра\n"
    "данных печатается на стандартный вывод. Открывает Baza.db в рабочей "
    "папке."};

int main(int argc, char** argv) {
    if (const auto status = AnswerCommandLine(argc, argv, kHelp)) {
        return *status;
    }
    // Static: the last-resort release at exit() still prints with its time.
    static const TSystemClock clock;
    return RunSimulator(argc, argv, clock);
}
