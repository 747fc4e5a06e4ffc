#include "bell_output_lock.h"
#include "command_line.h"
#include "lpt_platform.h"
#include "program.h"

constexpr TCommandLineHelp kHelp = {
    "zvonar",
    "Подача звонков по расписанию через параллельный порт (линия D2).\n"
    "Открывает Baza.db в рабочей папке."};

int main(int argc, char** argv) {
    if (const auto status = AnswerCommandLine(argc, argv, kHelp)) {
        return *status;
    }
    return RunProgram(argc, argv, DefaultLptPlatform(), {}, ParallelPortOutputs());
}
