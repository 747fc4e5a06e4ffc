#pragma once

#include <functional>
#include <string>
#include <vector>

class LptPlatform;
class TClock;
class TForm1;

// The program's main block on a given port platform: start-up, the event loop, the end.
// `started` runs once the main window is shown. `bellOutputs` names the outputs the platform
// drives that no other copy may drive at the same time (see TBellOutputLock).
int RunProgram(int argc, char** argv, LptPlatform& platform,
               const std::function<void(TForm1&)>& started = {},
               const std::vector<std::string>& bellOutputs = {});
// The same on a given clock.
int RunProgram(int argc, char** argv, LptPlatform& platform, const TClock& clock,
               const std::function<void(TForm1&)>& started = {},
               const std::vector<std::string>& bellOutputs = {});
