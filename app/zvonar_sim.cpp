#include "simulator.h"
#include "system_clock.h"

int main(int argc, char** argv) {
    const TSystemClock clock;
    return RunSimulator(argc, argv, clock);
}
