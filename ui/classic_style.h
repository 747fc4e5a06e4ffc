#pragma once

// The windows were drawn for classic controls: a narrow combo arrow, the group box caption in
// its frame line, sunken edits. Qt's built-in "Windows" style draws them so on every system.
void InstallClassicStyle();
