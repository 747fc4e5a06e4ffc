// The store's open and read of any database: tables of any columns, declared types and
// values (texts of any bytes, blobs, numbers, NULLs), zero to three records, or a file that
// is raw bytes. The store may refuse only with EDatabaseError; it never crashes, nor do the
// checks of what it holds.
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "ado_connection.h"
#include "ado_table.h"
#include "database_error.h"
#include "sql_identifier.h"
#include "store_check.h"

namespace {

std::string FileName() {
    static const std::string name = [] {
        const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        return std::string(dir) + "/zvonar-fuzz-store-" + std::to_string(getpid()) + ".db";
    }();
    return name;
}

void BindValue(FuzzedDataProvider& input, SQLite::Statement& insert, int index) {
    switch (input.ConsumeIntegralInRange(0, 6)) {
        case 0:
            insert.bind(index);
            break;
        case 1:
            insert.bind(index, input.ConsumeIntegral<int64_t>());
            break;
        case 2:
            insert.bind(index, input.ConsumeFloatingPoint<double>());
            break;
        case 3: {
            const auto bytes = input.ConsumeBytes<uint8_t>(input.ConsumeIntegralInRange(0, 300));
            insert.bind(index, bytes.data(), static_cast<int>(bytes.size()));
            break;
        }
        default:
            insert.bind(index, input.ConsumeRandomLengthString(input.ConsumeBool() ? 16 : 5000));
            break;
    }
}

const char* const kTypes[] = {"TEXT", "BOOLEAN", "INTEGER",    "REAL",  "BLOB",
                              "",     "bool",    "VARCHAR(8)", "YESNO", "boolean text"};

// One table named `name`, or none; its columns are mostly those of the timetable.
void MakeTable(FuzzedDataProvider& input, SQLite::Database& db, const std::string& name,
               char prefix) {
    if (input.ConsumeIntegralInRange(0, 15) == 0) {
        return;  // the table is missing
    }
    int columns = 40;
    if (input.ConsumeBool()) {
        columns = input.ConsumeIntegralInRange(1, 45);
    }
    std::string create = "CREATE TABLE " + QuoteSqlIdentifier(name) + " (";
    for (int i = 0; i < columns; ++i) {
        std::string column = std::string(1, prefix) + std::to_string(i + 1);
        if (input.ConsumeIntegralInRange(0, 7) == 0) {
            column = input.ConsumeRandomLengthString(12);
        }
        std::string type = kTypes[input.ConsumeIntegralInRange<size_t>(0, std::size(kTypes) - 1)];
        create += (i ? ", " : "") + QuoteSqlIdentifier(column) + " " + type;
    }
    db.exec(create + ")");
    const int records = input.ConsumeIntegralInRange(0, 3);
    std::string marks;
    for (int i = 0; i < columns; ++i) {
        marks += i ? ", ?" : "?";
    }
    SQLite::Statement insert(db,
                             "INSERT INTO " + QuoteSqlIdentifier(name) + " VALUES (" + marks + ")");
    for (int r = 0; r < records; ++r) {
        for (int i = 0; i < columns; ++i) {
            BindValue(input, insert, i + 1);
        }
        insert.exec();
        insert.reset();
    }
}

void Build(FuzzedDataProvider& input, const std::string& file) {
    if (input.ConsumeIntegralInRange(0, 9) == 0) {
        // Not made by SQLite at all: whatever bytes are left.
        const std::string bytes = input.ConsumeRemainingBytesAsString();
        std::ofstream(file, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        return;
    }
    try {
        SQLite::Database db(file, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        MakeTable(input, db, "zvon", 'z');
        MakeTable(input, db, "vkl", 'r');
    } catch (const SQLite::Exception&) {
        // A layout SQLite itself refuses (two columns of one name): the file stays as far
        // as it got.
    }
}

void ReadAll(FuzzedDataProvider& input, TADOTable& table, char prefix) {
    do {
        for (int i = 0; i < table.FieldCount(); ++i) {
            TField& field = table.Fields(i);
            (void)field.AsString();
            (void)field.IsNull();
            (void)table.FindField(field.FieldName());
        }
        for (int k = 0; k <= 41; ++k) {
            const std::string name = std::string(1, prefix) + std::to_string(k);
            try {
                (void)table.FieldByName(name).AsString();
            } catch (const EDatabaseError&) {
            }
        }
        try {
            (void)table.Fields(table.FieldCount());
        } catch (const EDatabaseError&) {
        }
        if (input.ConsumeIntegralInRange(0, 3) == 0) {
            table.Edit();
            for (int i = 0; i < table.FieldCount(); ++i) {
                if (input.ConsumeBool()) {
                    try {
                        table.Fields(i).SetAsString(input.ConsumeRandomLengthString(12));
                    } catch (const EDatabaseError&) {
                    }
                }
            }
            if (input.ConsumeBool()) {
                table.Post();
            } else {
                table.Cancel();
            }
        }
        table.Next();
    } while (!table.Eof());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string file = FileName();
    std::remove(file.c_str());
    std::remove((file + "-journal").c_str());
    Build(input, file);

    TADOConnection connection(file);
    TADOTable zvon("ADOTable1", connection, "zvon");
    TADOTable vkl("ADOTable2", connection, "vkl");
    for (auto [table, prefix] : {std::pair{&zvon, 'z'}, std::pair{&vkl, 'r'}}) {
        try {
            table->Open();
            ReadAll(input, *table, prefix);
        } catch (const EDatabaseError&) {
        }
    }
    // What the program reports at open, over whatever the tables hold.
    (void)CheckTable(zvon, 'z', 40);
    (void)CheckTable(vkl, 'r', 40);
    (void)SlotsThatCannotRing(zvon, vkl, TimeFormat::Russian());
    return 0;
}
