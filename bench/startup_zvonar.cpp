// The program's own start-up (on the simulated port) up to the main window's first paint.
#include "first_paint_exit.h"
#include "program.h"
#include "simulated_platform.h"
#include "times.h"

int main(int argc, char** argv) {
    SimulatedPlatform platform;
    platform.SetPortPresent(0x378);
    return RunProgram(argc, argv, platform, [](TForm1& form) { new TFirstPaintExit(form); });
}
