/*
 * Logs mistakes in map files and builds the texts for them. While at least one MapLoadReports
 * lives, each line logged goes into a shared set, and a repeat is dropped. The set is emptied when
 * the last of them ends, so the next load reports afresh.
 */
#include "tilemap/MapFileReport.h"

#include <cstdarg>
#include <cstdio>
#include <set>

#include "files/FileMistake.h"
#include "files/FileUtils.h"

namespace engine {
namespace {
int openLoads = 0;                  // MapLoadReports alive
std::set<std::string> loadReports;  // the lines of the load under way
}  // namespace

MapLoadReports::MapLoadReports() { ++openLoads; }

MapLoadReports::~MapLoadReports() {
    if (--openLoads == 0) loadReports.clear();
}

void reportMapFile(const std::string& path, const std::string& field, const std::string& found,
                   const std::string& expected) {
    // With no load open, each call logs. The newlines keep the four parts of the key apart.
    if (openLoads && !loadReports.insert(path + '\n' + field + '\n' + found + '\n' + expected).second) return;
    logFileMistake(path, field, found, expected);
}

std::string mapText(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // Longer texts are cut to 511 characters.
    char line[512];
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    return line;
}

// A count of 3 gives " and 2 more"; testing first keeps a count of 0 from wrapping.
std::string andMore(std::size_t count) { return count > 1 ? mapText(" and %zu more", count - 1) : std::string(); }

std::string whyUnread(const std::string& path) {
    FileUtils* files = FileUtils::getInstance();
    return (files && files->isFileExist(path) ? "an empty file " : "no file ") + path;
}

}  // namespace engine
