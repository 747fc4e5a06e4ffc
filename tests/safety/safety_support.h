#pragma once

#include <array>
#include <string>

#include "scratch_folder.h"
#include "timetable_file.h"

// Two timetables that differ in every time and every flag, so any mix of them shows.
TimetableRecord TimetableA();
TimetableRecord TimetableB();

// The file's bytes, or "<gone>" when it cannot be read.
std::string FileBytes(const std::string& file);

// Creates the database file with the record.
void WriteTimetableFile(const std::string& file, const TimetableRecord& record);

class TADOTable;
// Saves as the editor does: zvon Edit, 40 SetAsString, Post; then vkl Edit, the flags, Post.
void SaveThroughStore(TADOTable& zvon, TADOTable& vkl, const TimetableRecord& record);

// What the file holds, read with a connection of its own.
struct TStoredTimetable {
    int timesRecords = 0;
    int flagsRecords = 0;
    std::array<std::string, 40> times;  // NULL reads as ""
    std::array<std::string, 40> flags;  // "0", "1" or ""
};
TStoredTimetable ReadTimetableFile(const std::string& file);

// Which of the two the record is: 'A', 'B', or '?' for anything else (a mix, missing).
char WhichTimes(const TStoredTimetable& stored);
char WhichFlags(const TStoredTimetable& stored);
