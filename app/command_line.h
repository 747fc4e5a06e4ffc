#pragma once

#include <optional>

// What a program says about itself when asked on its command line.
struct TCommandLineHelp {
    const char* Program;
    // One or two lines in Russian: what the program does.
    const char* Summary;
    // The one word the program takes besides the options, if any ("ПАПКА").
    const char* Operand = nullptr;
    // The window programs let Qt's own options (-platform, -style, -session ...) through
    // to the application object.
    bool QtOptions = true;
};

// Answers --help (-h) and --version, and refuses any other word, before anything else is
// made: no display is needed. Returns the exit status when the program is to end here
// (0 after an answer, 2 after a refusal); nothing when it is to start.
std::optional<int> AnswerCommandLine(int argc, char** argv, const TCommandLineHelp& help);
