#include "bell_output_lock.h"
#include "lpt_platform.h"
#include "program.h"

int main(int argc, char** argv) {
    return RunProgram(argc, argv, DefaultLptPlatform(), {}, ParallelPortOutputs());
}
