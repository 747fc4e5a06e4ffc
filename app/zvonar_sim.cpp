#include "simulator.h"
#include "system_clock.h"

int main(int argc, char** argv) {
    // Static: the last-resort release at exit() still prints with its time.
    static const TSystemClock clock;
    return RunSimulator(argc, argv, clock);
}
