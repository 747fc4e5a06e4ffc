/*
 * Holds a whole SQLite table in memory and lets one current record be read, edited and written
 * back. Open reads the rows in rowid order, and LoadCurrent copies the current one into the
 * fields, where an edit gathers its pending values. A post goes in three steps: PendingPost
 * collects the changed fields, WritePost runs the SQL and reads the row back, and TakePosted puts
 * the result into memory. State and fields are brought up to date before the closing
 * notifications, so listeners see the finished change.
 */
#include "ado_table.h"

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>

#include <cstdint>
#include <optional>
#include <utility>

#include "ado_connection.h"
#include "database_error.h"
#include "sql_identifier.h"
#include "write_transaction.h"

namespace {

using Value = std::optional<std::string>;

// Folds ASCII letters only, so letters such as Cyrillic ones match just in the same case.
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) {
            return false;
        }
    }
    return true;
}

bool Contains(std::string_view text, std::string_view part) {
    // Adding on the left avoids an unsigned wrap when part is longer than text.
    for (std::size_t i = 0; i + part.size() <= text.size(); ++i) {
        if (SameName(text.substr(i, part.size()), part)) {
            return true;
        }
    }
    return false;
}

// A Boolean column reads as "True" or "False": numbers by zero or not, the texts "true" and
// "false" in any case, any other text by SQLite's own conversion to a number.
Value ReadBoolean(const SQLite::Column& column) {
    if (column.isNull()) {
        return std::nullopt;
    }
    bool value = false;
    if (column.isText()) {
        const std::string text = column.getString();
        if (SameName(text, "true")) {
            value = true;
        } else if (SameName(text, "false")) {
            value = false;
        } else {
            // The number at the start of the text counts: "12abc" gives 12 and reads as True,
            // "yes" gives 0 and reads as False.
            value = column.getDouble() != 0.0;
        }
    } else {
        value = column.getDouble() != 0.0;
    }
    return value ? "True" : "False";
}

// What a flag column holds when it was written as one: 0 or 1, the words true or false, or
// nothing, whatever the column's type (a TEXT column keeps a 1 as the text '1').
bool IsPlainFlag(const SQLite::Column& column) {
    if (column.isNull()) {
        return true;
    }
    if (column.isInteger() || column.isFloat()) {
        const double value = column.getDouble();
        return value == 0.0 || value == 1.0;
    }
    if (column.isText()) {
        const std::string text = column.getString();
        // Stricter than ReadBoolean: the text "1.0" reads as True there but counts as odd here.
        return text == "0" || text == "1" || SameName(text, "true") || SameName(text, "false");
    }
    return false;
}

// NULL comes back as no value and so stays distinct from an empty string.
Value ReadValue(const SQLite::Column& column, bool isBoolean) {
    if (isBoolean) {
        return ReadBoolean(column);
    }
    if (column.isNull()) {
        return std::nullopt;
    }
    return column.getString();
}

void BindValue(SQLite::Statement& statement, int index, const Value& value, bool isBoolean) {
    if (!value) {
        statement.bind(index);
    } else if (isBoolean) {
        // Only the exact text "True", the form ReadBoolean gives, is stored as 1; any other text
        // is stored as 0.
        statement.bind(index, *value == "True" ? 1 : 0);
    } else {
        // Bound as text even for a numeric column; SQLite converts it by the column's affinity, so
        // "5" is stored in an INTEGER column as the number 5.
        statement.bind(index, *value);
    }
}

}  // namespace

// The values of each record stand in the order of fields_, so one index serves both.
struct TADOTable::Impl {
    using Record = TRecordValues;

    std::vector<Record> records;
    std::size_t current = 0;
    // Kept apart from current, which stays on the last record when Next runs past the end.
    bool eof = true;
    // Fields of an earlier open: kept so a reference that outlived the open stays valid.
    std::vector<std::unique_ptr<TField>> retired;

    // Flag columns found at open holding something else than a flag: name and value.
    std::vector<std::pair<std::string, std::string>> oddFlags;

    // Collects odd flags only when asked: a post's re-read must not add to what the open
    // found.
    Record ReadRow(SQLite::Statement& query, const std::vector<std::unique_ptr<TField>>& fields,
                   bool collectOddFlags = false) {
        Record record;
        record.rowid = query.getColumn(0).getInt64();
        for (std::size_t i = 0; i < fields.size(); ++i) {
            // Column 0 of the query is the rowid, so field i is read from column i + 1.
            const SQLite::Column column = query.getColumn(static_cast<int>(i + 1));
            if (collectOddFlags && fields[i]->IsBoolean() && !IsPlainFlag(column)) {
                // Keeps the value as the file has it, since the record itself will hold only
                // "True" or "False".
                oddFlags.emplace_back(fields[i]->FieldName(), column.getString());
            }
            record.values.push_back(ReadValue(column, fields[i]->IsBoolean()));
        }
        return record;
    }
};

TADOTable::TADOTable(std::string componentName, TADOConnection& connection, std::string tableName)
    : name_(std::move(componentName)),
      connection_(connection),
      tableName_(std::move(tableName)),
      impl_(std::make_unique<Impl>()) {}

TADOTable::~TADOTable() = default;

void TADOTable::Open() {
    if (Active()) {
        return;
    }
    connection_.Open();
    // Filled aside and moved into the table only after every row was read, so a failed read leaves
    // the table closed, with no fields or records half loaded.
    std::vector<std::unique_ptr<TField>> fields;
    std::vector<Impl::Record> records;
    impl_->oddFlags.clear();
    try {
        SQLite::Statement query(
            connection_.Database(),
            "SELECT rowid, * FROM " + QuoteSqlIdentifier(tableName_) + " ORDER BY rowid");
        // Starts at 1 to skip the rowid, which is no field of the table.
        for (int i = 1; i < query.getColumnCount(); ++i) {
            std::string declared;
            try {
                declared = query.getColumnDeclaredType(i);
            } catch (const SQLite::Exception&) {
                // a column declared without a type
            }
            // The declared type need only contain BOOL in any case, so "boolean" counts too;
            // booleanColumns_ makes every column a flag.
            fields.push_back(std::make_unique<TField>(
                *this, query.getColumnName(i), booleanColumns_ || Contains(declared, "BOOL")));
        }
        while (query.executeStep()) {
            records.push_back(impl_->ReadRow(query, fields, true));
        }
    } catch (const SQLite::Exception& e) {
        throw EDatabaseError(e.what());
    }
    fields_ = std::move(fields);
    impl_->records = std::move(records);
    impl_->current = 0;
    impl_->eof = impl_->records.empty();
    state_ = TDataSetState::Browse;
    LoadCurrent();
    Notify(TDataEvent::StateChange);
    Notify(TDataEvent::DataSetChange);
}

const std::vector<std::pair<std::string, std::string>>& TADOTable::OddFlags() const {
    return impl_->oddFlags;
}

void TADOTable::Close() {
    if (!Active()) {
        return;
    }
    state_ = TDataSetState::Inactive;
    for (auto& field : fields_) {
        // The field object lives on in retired, and this mark tells it that it no longer belongs
        // to an open table.
        field->attached_ = false;
        impl_->retired.push_back(std::move(field));
    }
    fields_.clear();
    impl_->records.clear();
    impl_->current = 0;
    impl_->eof = true;
    Notify(TDataEvent::StateChange);
    Notify(TDataEvent::DataSetChange);
}

int TADOTable::FieldCount() const {
    return static_cast<int>(fields_.size());
}

TField& TADOTable::Fields(int index) {
    if (index < 0 || index >= FieldCount()) {
        Fail("Field index " + std::to_string(index) + " out of range");
    }
    return *fields_[static_cast<std::size_t>(index)];
}

TField& TADOTable::FieldByName(std::string_view name) {
    TField* field = FindField(name);
    if (field == nullptr) {
        Fail("Field '" + std::string(name) + "' not found");
    }
    return *field;
}

TField* TADOTable::FindField(std::string_view name) {
    for (auto& field : fields_) {
        if (SameName(field->FieldName(), name)) {
            return field.get();
        }
    }
    return nullptr;
}

bool TADOTable::IsEmpty() const {
    // An insert begun in an empty table already counts as a record, although records is still
    // empty.
    return !Active() || (impl_->records.empty() && state_ != TDataSetState::Insert);
}

int TADOTable::RecordCount() const {
    return static_cast<int>(impl_->records.size());
}

bool TADOTable::Eof() const {
    return !Active() || impl_->eof;
}

// Starts an edit from the stored values with nothing marked as modified. In an empty table there
// is no record to change, so it starts an insert instead. A call during an edit does nothing,
// which keeps the values entered so far.
void TADOTable::Edit() {
    CheckActive();
    if (state_ == TDataSetState::Edit || state_ == TDataSetState::Insert) {
        return;
    }
    for (auto& field : fields_) {
        field->pending_ = field->stored_;
        field->modified_ = false;
    }
    const bool inserting = impl_->records.empty();
    state_ = inserting ? TDataSetState::Insert : TDataSetState::Edit;
    Notify(TDataEvent::StateChange);
    if (inserting) {
        // Beginning an insert changes what IsEmpty answers, so listeners are told that the data
        // changed as well.
        Notify(TDataEvent::DataSetChange);
    }
}

// Outside an edit this does nothing, whereas PendingPost throws.
void TADOTable::Post() {
    CheckActive();
    if (state_ != TDataSetState::Edit && state_ != TDataSetState::Insert) {
        return;
    }
    TWriteTransaction transaction(connection_);
    transaction.Add(PendingPost());
    transaction.Try();
}

// Collects what a post would write, without touching the file or the records; the table stays in
// its edit or insert state.
TPendingPost TADOTable::PendingPost() {
    CheckActive();
    CheckEditing();
    Notify(TDataEvent::UpdateRecord);  // bound controls write what they hold

    TPendingPost post;
    post.table = this;
    post.inserting = state_ == TDataSetState::Insert;
    if (!post.inserting) {
        post.rowid = impl_->records[impl_->current].rowid;
    }
    // Only modified fields go along. An update thus leaves the other columns as the file has them,
    // even if another program changed them, and an insert leaves them to their defaults. This has
    // to follow the notification above, which may still modify fields.
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (fields_[i]->modified_) {
            post.fields.push_back(i);
            post.values.push_back(fields_[i]->pending_);
        }
    }
    return post;
}

// Runs the post's SQL and returns the row as the file then holds it, leaving the records in memory
// alone. The post's indexes refer to fields_, so the table must still be open with the same
// fields. An update needs at least one field, as SQLite rejects an empty SET list. SQLite's own
// exceptions pass through here untranslated.
TRecordValues TADOTable::WritePost(const TPendingPost& post) {
    SQLite::Database& db = connection_.Database();
    std::string sql;
    if (post.inserting && post.fields.empty()) {
        sql = "INSERT INTO " + QuoteSqlIdentifier(tableName_) + " DEFAULT VALUES";
    } else if (post.inserting) {
        std::string names;
        std::string marks;
        for (std::size_t i : post.fields) {
            names += (names.empty() ? "" : ", ") + QuoteSqlIdentifier(fields_[i]->FieldName());
            marks += marks.empty() ? "?" : ", ?";
        }
        sql = "INSERT INTO " + QuoteSqlIdentifier(tableName_) + " (" + names + ") VALUES (" +
              marks + ")";
    } else {
        std::string assignments;
        // Two fields A and B give SET A = ?, B = ? WHERE rowid = ?, with the values bound at 1 and
        // 2 and the rowid at 3.
        for (std::size_t i : post.fields) {
            assignments += (assignments.empty() ? "" : ", ") +
                           QuoteSqlIdentifier(fields_[i]->FieldName()) + " = ?";
        }
        sql =
            "UPDATE " + QuoteSqlIdentifier(tableName_) + " SET " + assignments + " WHERE rowid = ?";
    }
    SQLite::Statement write(db, sql);
    int index = 1;
    for (std::size_t n = 0; n < post.fields.size(); ++n) {
        // The field's kind decides the binding, so a flag goes in as 0 or 1 and not as the word
        // "True".
        BindValue(write, index++, post.values[n], fields_[post.fields[n]]->IsBoolean());
    }
    std::int64_t rowid = post.rowid;
    if (post.inserting) {
        write.exec();
        rowid = db.getLastInsertRowid();
    } else {
        // After the loop, index stands at the placeholder behind the last value, which is the
        // rowid's.
        write.bind(index, rowid);
        // SQLite counts a matched row even when its values stay the same, so 0 means that no row
        // has this rowid any more.
        if (write.exec() == 0) {
            Fail("The record was deleted by another program since the table was opened");
        }
    }
    // Memory takes what the file now holds, after SQLite's own conversions.
    SQLite::Statement reread(
        db, "SELECT rowid, * FROM " + QuoteSqlIdentifier(tableName_) + " WHERE rowid = ?");
    reread.bind(1, rowid);
    // The count is one more than the fields because of the rowid. ReadRow goes by position, so
    // with another number of columns the values could land in the wrong fields.
    if (!reread.executeStep() || reread.getColumnCount() != FieldCount() + 1) {
        Fail("The table changed its layout since it was opened");
    }
    return impl_->ReadRow(reread, fields_);
}

// Brings memory up to date with a row that WritePost returned, and ends the edit. On a closed
// table there is nothing left to update.
void TADOTable::TakePosted(const TPendingPost& post, TRecordValues written) {
    if (!Active()) {
        return;
    }
    if (post.inserting) {
        // A new record goes in whole, with the defaults the file gave it, and becomes the current
        // one at the end of the list.
        impl_->records.push_back(std::move(written));
        impl_->current = impl_->records.size() - 1;
        impl_->eof = false;
    } else if (post.Writes()) {
        Impl::Record& record = impl_->records[impl_->current];
        for (std::size_t i : post.fields) {
            // Only the posted fields are taken over; the others keep the values read earlier, even
            // if the file has since changed them.
            record.values[i] = written.values[i];
        }
    }
    state_ = TDataSetState::Browse;
    LoadCurrent();
    Notify(TDataEvent::StateChange);
    Notify(TDataEvent::DataSetChange);
}

// Writes nothing: LoadCurrent drops the pending values and restores the fields from the record in
// memory.
void TADOTable::Cancel() {
    if (state_ != TDataSetState::Edit && state_ != TDataSetState::Insert) {
        return;
    }
    state_ = TDataSetState::Browse;
    LoadCurrent();
    Notify(TDataEvent::StateChange);
    Notify(TDataEvent::DataSetChange);
}

void TADOTable::Next() {
    CheckActive();
    if (state_ == TDataSetState::Edit || state_ == TDataSetState::Insert) {
        // Bound controls hand over their text first; otherwise a change still held in a control
        // would look like no change and be cancelled.
        Notify(TDataEvent::UpdateRecord);
        bool modified = false;
        for (const auto& field : fields_) {
            modified = modified || field->modified_;
        }
        if (modified) {
            Post();
        } else {
            Cancel();
        }
    }
    // With three records and current at 2, Next stays at 2 and only sets eof. Adding on the left
    // also holds for an empty table, where size() - 1 would wrap around.
    if (impl_->current + 1 < impl_->records.size()) {
        ++impl_->current;
        LoadCurrent();
        Notify(TDataEvent::DataSetChange);
    } else {
        impl_->eof = true;
    }
}

// The id is what Unsubscribe needs; ids count upwards and are not handed out again after a
// removal.
int TADOTable::Subscribe(Listener listener) {
    const int id = nextListenerId_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
}

void TADOTable::Unsubscribe(int id) {
    std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

void TADOTable::CheckActive() const {
    if (!Active()) {
        Fail("Cannot perform this operation on a closed dataset");
    }
}

void TADOTable::CheckEditing() const {
    if (state_ != TDataSetState::Edit && state_ != TDataSetState::Insert) {
        Fail("Dataset not in edit or insert mode");
    }
}

void TADOTable::Notify(TDataEvent event) {
    // A listener may subscribe or unsubscribe while it is told.
    const auto listeners = listeners_;
    // Because a copy is walked, a listener removed during this round is still called for this
    // event, and one added is first called for the next.
    for (const auto& entry : listeners) {
        entry.second(event);
    }
}

void TADOTable::LoadCurrent() {
    const bool hasRecord = impl_->current < impl_->records.size();
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        // Without a current record every field becomes null, so nothing of an earlier record stays
        // visible.
        fields_[i]->stored_ = hasRecord ? impl_->records[impl_->current].values[i] : Value{};
        fields_[i]->pending_.reset();
        fields_[i]->modified_ = false;
    }
}

// Always throws, so callers rely on not going on after it, as FieldByName does before it
// dereferences the field.
void TADOTable::Fail(const std::string& message) const {
    throw EDatabaseError(name_ + ": " + message);
}
