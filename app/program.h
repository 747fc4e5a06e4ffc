#pragma once

#include <functional>

class LptPlatform;
class TClock;
class TForm1;

// The program's main block on a given port platform: start-up, the event loop, the end.
// `started` runs once the main window is shown.
int RunProgram(int argc, char** argv, LptPlatform& platform,
               const std::function<void(TForm1&)>& started = {});
// The same on a given clock.
int RunProgram(int argc, char** argv, LptPlatform& platform, const TClock& clock,
               const std::function<void(TForm1&)>& started = {});
