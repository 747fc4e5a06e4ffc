#pragma once

#include <string>

#include "time_format.h"

// Maps a POSIX time format (nl_langinfo T_FMT) and its designators onto the settings.
TimeFormat TimeFormatFromPosix(const std::string& tFmt, const std::string& am,
                               const std::string& pm);

// The settings of the user's LC_TIME.
TimeFormat TimeFormatFromLocale();

// The date in the short date format of the user's LC_TIME (D_FMT).
std::string FormatShortDate(int year, int month, int day);
