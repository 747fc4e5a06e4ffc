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
        auto db = std::make_unique<SQLite::Database>(fileName_, SQLite::OPEN_READWRITE);
        db->setBusyTimeout(lockWaitMs_);
        db->exec("PRAGMA synchronous=FULL");
        // SQLite reads the file lazily; reading the schema now turns a file that is not a
        // database, or one locked by another program, into an error here.
        db->execAndGet("SELECT count(*) FROM sqlite_master");
        // A copy of the file alone is a whole database only with a rollback journal; a file
        // someone switched to WAL goes back where no other program has it open.
        if (db->execAndGet("PRAGMA journal_mode").getString() == "wal") {
            try {
                db->exec("PRAGMA journal_mode=DELETE");
            } catch (const SQLite::Exception&) {
                // another connection holds it: it stays in WAL until the next start
            }
        }
        db_ = std::move(db);
        opened_ = TFileIdentity::Of(fileName_);
    } catch (const SQLite::Exception& e) {
        throw EDatabaseError(e.what());
    }
}

void TADOConnection::WaitForLocks(int milliseconds) {
    lockWaitMs_ = milliseconds;
    if (db_) {
        db_->setBusyTimeout(milliseconds);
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

bool TADOConnection::FileStillOpen() const {
    return db_ != nullptr && opened_.has_value() && TFileIdentity::Of(fileName_) == opened_;
}

std::string TADOConnection::WriteFailure(const std::string& storeMessage) const {
    if (db_ == nullptr || FileStillOpen()) {
        return storeMessage;
    }
    return "Файл " + fileName_ +
           " удалён или заменён другим после запуска программы, поэтому изменения не "
           "записаны. Звонки идут по расписанию, прочитанному при запуске. Чтобы сохранять "
           "снова, верните файл на место, если он удалён, и перезапустите программу";
}
