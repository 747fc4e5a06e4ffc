#include "ado_connection.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>

#include <utility>

#include "database_error.h"

TADOConnection::TADOConnection(std::string fileName) : fileName_(std::move(fileName)) {}

TADOConnection::~TADOConnection() = default;

void TADOConnection::Open() {
    if (db_) {
        return;
    }
    try {
        // Never OPEN_CREATE: a missing file is an error, not a new empty database.
        auto db =
            std::make_unique<SQLite::Database>(fileName_, SQLite::OPEN_READWRITE, busyTimeoutMs_);
        db->exec("PRAGMA synchronous=FULL");
        // SQLite reads the file lazily; reading the schema now turns a file that is not a
        // database, or one locked by another program, into an error here.
        db->execAndGet("SELECT count(*) FROM sqlite_master");
        db_ = std::move(db);
    } catch (const SQLite::Exception& e) {
        throw EDatabaseError(e.what());
    }
}

bool TADOConnection::Connected() const {
    return db_ != nullptr;
}

SQLite::Database& TADOConnection::Database() {
    if (!db_) {
        throw EDatabaseError("Connection to " + fileName_ + " is not open");
    }
    return *db_;
}
