#include "field.h"

#include <utility>

#include "ado_table.h"
#include "database_error.h"

namespace {

bool EqualsIgnoringCase(const std::string& a, const char* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i) {
        char c = a[i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != b[i]) {
            return false;
        }
    }
    return i == a.size() && b[i] == '\0';
}

}  // namespace

TField::TField(TADOTable& table, std::string name, bool isBoolean)
    : table_(table), name_(std::move(name)), isBoolean_(isBoolean) {}

bool TField::IsNull() const {
    if (!attached_) {
        return true;
    }
    const TDataSetState state = table_.State();
    const bool editing = state == TDataSetState::Edit || state == TDataSetState::Insert;
    return !(editing ? pending_ : stored_).has_value();
}

std::string TField::AsString() const {
    if (!attached_) {
        return {};
    }
    const TDataSetState state = table_.State();
    const bool editing = state == TDataSetState::Edit || state == TDataSetState::Insert;
    return (editing ? pending_ : stored_).value_or(std::string{});
}

void TField::SetAsString(const std::string& value) {
    if (!attached_) {
        // A field kept from before the table closed.
        table_.Fail("Cannot perform this operation on a closed dataset");
    }
    table_.CheckActive();
    table_.CheckEditing();
    if (!isBoolean_) {
        pending_ = value;
    } else if (EqualsIgnoringCase(value, "true")) {
        pending_ = "True";
    } else if (EqualsIgnoringCase(value, "false")) {
        pending_ = "False";
    } else if (value.empty()) {
        pending_.reset();
    } else {
        throw EDatabaseError("'" + value + "' is not a valid boolean value");
    }
    modified_ = true;
}
