// zvonar-newdb: makes a first Baza.db in the working folder. It never touches an existing
// file and never leaves a half-made one: the database is built in a temporary file beside it
// and moved into place only when complete.
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "locale_time_format.h"
#include "time_format.h"

namespace {

constexpr const char* kFileName = "Baza.db";
constexpr int kSlots = 40;
constexpr int kLessons = 20;
// Two shifts of ten lessons, so that every time stays within the day.
constexpr int kShiftLessons = 10;
constexpr int kShiftStarts[] = {8 * 60, 14 * 60};
constexpr int kLessonMinutes = 45;
constexpr int kBreakMinutes = 10;
constexpr int kLongBreakAfter = 3;  // the long break follows this lesson of a shift
constexpr int kLongBreakMinutes = 20;
constexpr int kRingingLessons = 7;  // the bell rings for lessons 1 to 7

struct Lesson {
    int start = 0;  // minutes since midnight
    int end = 0;
};

std::vector<Lesson> Timetable() {
    std::vector<Lesson> lessons;
    for (int shiftStart : kShiftStarts) {
        int minute = shiftStart;
        for (int n = 1; n <= kShiftLessons; ++n) {
            lessons.push_back({minute, minute + kLessonMinutes});
            minute += kLessonMinutes + (n == kLongBreakAfter ? kLongBreakMinutes : kBreakMinutes);
        }
    }
    return lessons;
}

bool Rings(int slot) {
    const int lesson = slot <= kLessons ? slot : slot - kLessons;
    return lesson <= kRingingLessons;
}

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

void Build(const char* fileName, const std::vector<std::string>& times) {
    SQLite::Database db(fileName, SQLite::OPEN_READWRITE);
    db.exec("PRAGMA synchronous=FULL");
    SQLite::Transaction transaction(db);
    std::string zvon = "CREATE TABLE zvon (";
    std::string vkl = "CREATE TABLE vkl (";
    std::string zvonInsert = "INSERT INTO zvon VALUES (";
    std::string vklInsert = "INSERT INTO vkl VALUES (";
    for (int k = 1; k <= kSlots; ++k) {
        const char* comma = k == 1 ? "" : ", ";
        zvon += comma + ("z" + std::to_string(k)) + " TEXT";
        vkl += comma + ("r" + std::to_string(k)) + " BOOLEAN";
        zvonInsert += std::string(comma) + "?";
        vklInsert += std::string(comma) + "?";
    }
    db.exec(zvon + ")");
    db.exec(vkl + ")");
    SQLite::Statement times_(db, zvonInsert + ")");
    SQLite::Statement flags(db, vklInsert + ")");
    for (int k = 1; k <= kSlots; ++k) {
        times_.bind(k, times[static_cast<std::size_t>(k - 1)]);
        flags.bind(k, Rings(k) ? 1 : 0);
    }
    times_.exec();
    flags.exec();
    transaction.commit();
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

void SyncFolder() {
    const int fd = open(".", O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

std::string Clock(const TimeFormat& format, int minutes) {
    return FormatTimeText(format, TimeOfDay{minutes / 60, minutes % 60, 0});
}

}  // namespace

int main() {
    struct stat existing {};
    if (lstat(kFileName, &existing) == 0) {
        std::cerr << kFileName << " already exists; nothing written\n";
        return EXIT_FAILURE;
    }

    const TimeFormat format = TimeFormatFromLocale();
    const std::vector<Lesson> lessons = Timetable();
    std::vector<std::string> times(kSlots);
    for (int lesson = 1; lesson <= kLessons; ++lesson) {
        const Lesson& l = lessons[static_cast<std::size_t>(lesson - 1)];
        times[static_cast<std::size_t>(lesson - 1)] = Clock(format, l.start);
        times[static_cast<std::size_t>(lesson + kLessons - 1)] = Clock(format, l.end);
    }

    try {
        TemporaryFile temporary;
        Build(temporary.Name(), times);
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
        std::cout << "lesson " << lesson << ": " << times[i] << " - " << times[i + kLessons]
                  << (Rings(lesson) ? "  rings" : "  silent") << '\n';
    }
    return EXIT_SUCCESS;
}
