// zvonar-newdb: makes a first Baza.db in the working folder. It never touches an existing
// file and never leaves a half-made one: the database is built in a temporary file beside it
// and moved into place only when complete.
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>

#include <cstdlib>
#include <iostream>
#include <ostream>
#include <stdexcept>
#include <string>

#include "command_line.h"
#include "locale_time_format.h"
#include "new_file.h"
#include "time_format.h"
#include "timetable_file.h"

namespace {

constexpr const char* kFileName = "Baza.db";
constexpr int kLessons = 20;

void Build(const char* fileName, const TimetableRecord& record) {
    SQLite::Database db(fileName, SQLite::OPEN_READWRITE);
    db.exec("PRAGMA synchronous=FULL");
    CreateTimetableTables(db, &record);
}

constexpr TCommandLineHelp kHelp = {
    "zvonar-newdb",
    "Создаёт первую Baza.db с примерным расписанием в рабочей папке;\n"
    "существующий файл не трогает.",
    nullptr, false};

}  // namespace

int main(int argc, char** argv) {
    // Any word on the command line means the user asked something: answer and make nothing.
    if (const auto status = AnswerCommandLine(argc, argv, kHelp)) {
        return *status;
    }

    if (NameTaken(kFileName)) {
        std::cerr << kFileName << " already exists; nothing written\n";
        return EXIT_FAILURE;
    }

    const TimetableRecord record = FirstTimetable(TimeFormatFromLocale());

    try {
        TTemporaryFile temporary;
        Build(temporary.Name(), record);
        const TPlacement placement = PlaceWithoutOverwriting(temporary.Name(), kFileName);
        if (placement.NameTaken) {
            std::cerr << kFileName << " already exists; nothing written\n";
            return EXIT_FAILURE;
        }
        if (!placement.Placed) {
            std::cerr << "cannot make " << kFileName << ": " << placement.Error
                      << "; nothing written\n";
            return EXIT_FAILURE;
        }
    } catch (const std::exception& e) {
        std::cerr << "cannot make " << kFileName << ": " << e.what() << "; nothing written\n";
        return EXIT_FAILURE;
    }

    std::cout << "Made " << kFileName
              << ": table zvon (z1..z40, the times) and table vkl (r1..r40, ring or not),"
                 " one record each.\n";
    for (int lesson = 1; lesson <= kLessons; ++lesson) {
        const auto i = static_cast<std::size_t>(lesson - 1);
        std::cout << "lesson " << lesson << ": " << record.Times.at(i) << " - "
                  << record.Times.at(i + kLessons) << (record.Rings.at(i) ? "  rings" : "  silent")
                  << '\n';
    }
    return EXIT_SUCCESS;
}
