#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "field.h"

class TADOConnection;
class TADOTable;

enum class TDataSetState { Inactive, Browse, Edit, Insert };

// What a table tells the data-aware controls bound to it.
enum class TDataEvent {
    DataSetChange,  // the record shown changed: redisplay
    UpdateRecord,   // about to post: write pending control values into the fields
    StateChange,    // opened, closed, entered or left edit state
};

// One record: its rowid and its values by column position (NULL is no value).
struct TRecordValues {
    std::int64_t rowid = 0;
    std::vector<std::optional<std::string>> values;
};

// What a post of a table writes, taken from its edit buffer, so that the writes of both
// tables can share one transaction (TWriteTransaction) and the table need not stay in edit
// state meanwhile.
struct TPendingPost {
    TADOTable* table = nullptr;
    bool inserting = false;
    std::int64_t rowid = 0;  // the record updated; not used when inserting
    std::vector<std::size_t> fields;
    std::vector<std::optional<std::string>> values;  // of `fields`, in the same order

    bool Writes() const { return inserting || !fields.empty(); }
};

// An open table keeps the records as they were read at open (a static cursor): reads never
// touch the file, and a post writes the file in one transaction, then the memory.
class TADOTable {
  public:
    TADOTable(std::string componentName, TADOConnection& connection, std::string tableName);
    ~TADOTable();
    TADOTable(const TADOTable&) = delete;
    TADOTable& operator=(const TADOTable&) = delete;

    const std::string& Name() const { return name_; }
    const std::string& TableName() const { return tableName_; }
    TADOConnection& Connection() const { return connection_; }

    // Every column is a Boolean flag, whatever type it was declared with (a table made by
    // hand often says INTEGER or nothing); set before Open.
    void SetBooleanColumns(bool boolean) { booleanColumns_ = boolean; }

    // Opens the connection first when it is not connected; throws EDatabaseError.
    void Open();
    // The Boolean columns that held something else than 0, 1, the words true or false, or
    // NULL when the table was opened, with what they held.
    const std::vector<std::pair<std::string, std::string>>& OddFlags() const;
    void Close();
    bool Active() const { return state_ != TDataSetState::Inactive; }
    // Throws "<Name>: Cannot perform this operation on a closed dataset" unless open.
    void CheckActive() const;
    TDataSetState State() const { return state_; }

    // Fields.Count: 0 while the table is closed.
    int FieldCount() const;
    // Fields[i] by column position, counted from 0.
    TField& Fields(int index);
    // Names match without regard to case; "<Name>: Field '<name>' not found" otherwise.
    TField& FieldByName(std::string_view name);
    TField* FindField(std::string_view name);

    bool IsEmpty() const;
    int RecordCount() const;
    bool Eof() const;

    // Enters edit state; on a table without a record, begins a new one (insert state).
    void Edit();
    // Writes the pending changes in one transaction; the table stays in edit state when the
    // write fails (EDatabaseBusy at once when another program holds the file). Outside edit
    // state it does nothing.
    void Post();
    // What Post would write, after the bound controls have written what they hold; the
    // table stays in its state. Only in edit or insert state.
    TPendingPost PendingPost();
    void Cancel();
    // Moves to the next record; first ends a pending edit, posting it if a field changed.
    void Next();

    using Listener = std::function<void(TDataEvent)>;
    int Subscribe(Listener listener);
    void Unsubscribe(int id);

  private:
    friend class TField;
    friend class TWriteTransaction;
    struct Impl;
    // Inside the caller's open transaction: the post's statement, then the record as the
    // file now holds it. Memory and state are not touched.
    TRecordValues WritePost(const TPendingPost& post);
    // Once the file holds the post: memory takes the written record and edit state ends.
    void TakePosted(const TPendingPost& post, TRecordValues written);
    void CheckEditing() const;
    void Notify(TDataEvent event);
    void LoadCurrent();
    [[noreturn]] void Fail(const std::string& message) const;

    std::string name_;
    TADOConnection& connection_;
    std::string tableName_;
    bool booleanColumns_ = false;
    TDataSetState state_ = TDataSetState::Inactive;
    std::vector<std::unique_ptr<TField>> fields_;
    std::unique_ptr<Impl> impl_;
    std::vector<std::pair<int, Listener>> listeners_;
    int nextListenerId_ = 1;
};
