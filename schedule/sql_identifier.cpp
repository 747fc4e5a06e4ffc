/*
 * Wraps a name in double quotes, doubling inner ones: a"b becomes "a""b".
 */
#include "sql_identifier.h"

std::string QuoteSqlIdentifier(std::string_view identifier) {
    std::string quoted = "\"";
    for (const char c : identifier) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + "\"";
}
