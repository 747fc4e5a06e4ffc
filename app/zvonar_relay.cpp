// The program on relay boards: on Linux USB HID relay boards if any is plugged in, else the
// USB-serial and Modbus boards that relay.conf or the launcher names, else the GPIO line named
// there; on Windows the USB-serial boards on the COM ports relay.conf names. The boards found,
// and the port each one shows as, are printed at start.
#include <QTimer>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "application.h"
#include "command_line.h"
#include "program.h"
#include "relay_boards.h"
#include "relay_platform.h"
#include "relay_settings.h"
#include "times.h"

namespace {

constexpr TCommandLineHelp kHelp = {
    "zvonar-relay",
    "Подача звонков через USB-реле или линию GPIO вместо параллельного\n"
    "порта. Открывает Baza.db в рабочей папке."};

}  // namespace

int main(int argc, char** argv) {
    if (const auto status = AnswerCommandLine(argc, argv, kHelp)) {
        return *status;
    }
    RelaySettings settings = RelaySettings::Load();
    std::vector<std::string> problems = settings.Problems;
    RelayPlatform platform(FindRelayBoards(settings, problems));
    for (const std::string& problem : problems) {
        std::fprintf(stderr, "zvonar-relay: %s\n", problem.c_str());
    }
    const auto assignment = platform.Assignment();
    if (assignment.empty()) {
        std::fprintf(stderr, "zvonar-relay: no relay board found\n");
    }
    for (const std::string& line : assignment) {
        std::printf("zvonar-relay: %s\n", line.c_str());
    }
    std::fflush(stdout);
    // A board answers any number of openers: each is locked by its key.
    std::vector<std::string> outputs;
    for (int i = 0; i < 3; ++i) {
        if (const RelayBoard* board = platform.BoardAt(i)) {
            outputs.push_back("relay-" + board->Key());
        }
    }
    return RunProgram(
        argc, argv, platform,
        [&platform](TForm1& form) {
            // A board that missed a switch (unplugged, a USB reset) gets it once it is back, so
            // a ring comes late rather than not at all.
            auto* retry = new QTimer(&form);
            retry->setObjectName(QStringLiteral("RelayRetryTimer"));
            QObject::connect(retry, &QTimer::timeout, &form, [&form, &platform] {
                form.Application().Guard([&platform] { platform.Retry(); });
            });
            retry->start(1000);
        },
        outputs);
}
