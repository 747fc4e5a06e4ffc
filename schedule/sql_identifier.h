#pragma once

#include <string>
#include <string_view>

// A name for SQL, in double quotes with its own quotes doubled: names come from the file
// and are never pasted into a statement unquoted.
std::string QuoteSqlIdentifier(std::string_view identifier);
