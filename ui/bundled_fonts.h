#pragma once

// Makes the fonts the program ships with known to Qt, for the systems that lack them.
void LoadBundledFonts();
