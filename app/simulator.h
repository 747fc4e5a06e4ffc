#pragma once

class TClock;

// The program on a simulated parallel port: three present ports whose data registers start
// at 0x00. Every change of a data register is printed at once, stamped with the clock's time,
// and shown in a window. The clock must outlive the process's exit handlers.
int RunSimulator(int argc, char** argv, const TClock& clock);
