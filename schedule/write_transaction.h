#pragma once

#include <vector>

#include "ado_table.h"

class TADOConnection;

// One write transaction over the posts of one or more tables of a connection, so that a save
// is whole or absent in the file. It never waits on another program: each Try returns at
// once, and a busy file is tried again by the caller, later, on the same transaction.
class TWriteTransaction {
  public:
    explicit TWriteTransaction(TADOConnection& connection);
    // Rolls back what is not yet committed.
    ~TWriteTransaction();
    TWriteTransaction(const TWriteTransaction&) = delete;
    TWriteTransaction& operator=(const TWriteTransaction&) = delete;

    void Add(TPendingPost post);

    // BEGIN IMMEDIATE, every post, COMMIT; after a COMMIT that found the file busy, the
    // COMMIT again. On return the file holds every post, and each table holds in memory what
    // the file took, out of edit state. EDatabaseBusy: another program holds the file, the
    // file has none of it yet, and the tables are as they were. Any other failure rolls back
    // and throws EDatabaseError, the tables as they were.
    void Try();
    bool Done() const { return done_; }

  private:
    void Rollback() noexcept;

    TADOConnection& connection_;
    std::vector<TPendingPost> posts_;
    std::vector<TRecordValues> written_;
    bool open_ = false;        // BEGIN went through, neither COMMIT nor ROLLBACK yet
    bool committing_ = false;  // every post is written: only the COMMIT is left
    bool done_ = false;
};
