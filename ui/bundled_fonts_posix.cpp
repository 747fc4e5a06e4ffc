#include "bundled_fonts.h"

// Debian's fonts-liberation2, a dependency of the package, provides them.
void LoadBundledFonts() {}
