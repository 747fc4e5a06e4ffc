#pragma once

#include <optional>
#include <string>

class TADOTable;

// One column of the current record of an open table.
class TField {
  public:
    TField(TADOTable& table, std::string name, bool isBoolean);

    const std::string& FieldName() const { return name_; }
    bool IsBoolean() const { return isBoolean_; }
    bool IsNull() const;

    // A Boolean reads "True" or "False", NULL reads "".
    std::string AsString() const;
    // Only in edit or insert state. A Boolean takes "True" or "False" (any case).
    void SetAsString(const std::string& value);

  private:
    friend class TADOTable;
    TADOTable& table_;
    std::string name_;
    bool isBoolean_;
    std::optional<std::string> stored_;   // the value as the open table holds it
    std::optional<std::string> pending_;  // the edit buffer's value
    bool modified_ = false;
    bool attached_ = true;  // false once the table has closed: the field is gone from it
};
