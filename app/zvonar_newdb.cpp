// zvonar-newdb: makes a first Baza.db in the working folder. It never touches an existing
// file and never leaves a half-made one: the database is built in a temporary file beside it
// and moved into place only when complete.
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <ostream>
#include <stdexcept>
#include <string>

#include "locale_time_format.h"
#include "time_format.h"
#include "timetable_file.h"

namespace {

constexpr const char* kFileName = "Baza.db";
constexpr int kLessons = 20;

// The temporary file and its journal go away unless the file was moved into place.
class TemporaryFile {
  public:
    TemporaryFile() {
        const int fd = mkstemp(name_);
        if (fd < 0) {
            throw std::runtime_error(std::string("cannot make a temporary file: ") +
                                     std::strerror(errno));
        }
        // mkstemp makes the file private; the database gets the usual mode of a new file.
        const mode_t mask = umask(0);
        umask(mask);
        fchmod(fd, 0666 & ~mask);
        close(fd);
    }
    ~TemporaryFile() {
        unlink(name_);
        unlink((std::string(name_) + "-journal").c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    const char* Name() const { return name_; }

  private:
    char name_[32] = ".Baza.db.XXXXXX";
};

void Build(const char* fileName, const TimetableRecord& record) {
    SQLite::Database db(fileName, SQLite::OPEN_READWRITE);
    db.exec("PRAGMA synchronous=FULL");
    CreateTimetableTables(db, &record);
}

// Moves the finished file into place unless a file of that name exists by now.
bool PlaceWithoutOverwriting(const char* from, const char* to) {
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return false;
    }
    // A file system without RENAME_NOREPLACE: a hard link also refuses an existing name.
    return link(from, to) == 0;
}

void PrintUsage(std::ostream& out) {
    out << "usage: zvonar-newdb [--help | --version]\n"
           "  makes a first Baza.db with a sample timetable in the working folder;\n"
           "  an existing Baza.db is never touched\n";
}

void SyncFolder() {
    const int fd = open(".", O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Any word on the command line means the user asked something: answer and make nothing.
    if (argc > 1) {
        const std::string option = argv[1];
        if (argc == 2 && (option == "--help" || option == "-h")) {
            PrintUsage(std::cout);
            return EXIT_SUCCESS;
        }
        if (argc == 2 && option == "--version") {
            std::cout << "zvonar-newdb " ZVONAR_VERSION "\n";
            return EXIT_SUCCESS;
        }
        PrintUsage(std::cerr);
        return 2;
    }

    struct stat existing {};
    if (lstat(kFileName, &existing) == 0) {
        std::cerr << kFileName << " already exists; nothing written\n";
        return EXIT_FAILURE;
    }

    const TimetableRecord record = FirstTimetable(TimeFormatFromLocale());

    try {
        TemporaryFile temporary;
        Build(temporary.Name(), record);
        if (!PlaceWithoutOverwriting(temporary.Name(), kFileName)) {
            if (errno == EEXIST) {
                std::cerr << kFileName << " already exists; nothing written\n";
            } else {
                std::cerr << "cannot make " << kFileName << ": " << std::strerror(errno)
                          << "; nothing written\n";
            }
            return EXIT_FAILURE;
        }
        SyncFolder();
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
