#include "write_transaction.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <sqlite3.h>

#include <algorithm>
#include <utility>

#include "ado_connection.h"
#include "database_error.h"

TWriteTransaction::TWriteTransaction(TADOConnection& connection) : connection_(connection) {}

TWriteTransaction::~TWriteTransaction() {
    Rollback();
}

void TWriteTransaction::Add(TPendingPost post) {
    posts_.push_back(std::move(post));
}

void TWriteTransaction::Try() {
    if (done_) {
        return;
    }
    const bool writes =
        std::any_of(posts_.begin(), posts_.end(), [](const auto& post) { return post.Writes(); });
    if (writes) {
        SQLite::Database& db = connection_.Database();
        try {
            if (!committing_) {
                db.exec("BEGIN IMMEDIATE");
                open_ = true;
                written_.clear();
                for (const TPendingPost& post : posts_) {
                    written_.push_back(post.Writes() ? post.table->WritePost(post)
                                                     : TRecordValues{});
                }
                committing_ = true;
            }
            // Busy here means a reader still holds the file: the transaction stays open, with
            // the writes in it, for the next Try's COMMIT.
            db.exec("COMMIT");
            open_ = false;
            committing_ = false;
        } catch (const SQLite::Exception& e) {
            const bool busy = (e.getErrorCode() & 0xFF) == SQLITE_BUSY;
            if (!busy || !committing_) {
                Rollback();
            }
            if (busy) {
                throw EDatabaseBusy(e.what());
            }
            throw EDatabaseError(connection_.WriteFailure(e.what()));
        } catch (...) {
            Rollback();
            throw;
        }
    }
    done_ = true;
    for (std::size_t i = 0; i < posts_.size(); ++i) {
        posts_[i].table->TakePosted(posts_[i],
                                    i < written_.size() ? std::move(written_[i]) : TRecordValues{});
    }
}

void TWriteTransaction::Rollback() noexcept {
    if (!open_) {
        return;
    }
    open_ = false;
    committing_ = false;
    try {
        // An I/O error or a full disk may have ended the transaction already.
        if (sqlite3_get_autocommit(connection_.Database().getHandle()) == 0) {
            connection_.Database().exec("ROLLBACK");
        }
    } catch (...) {
        // the connection itself failed: SQLite rolls back when it closes or opens the file
    }
}
