#include "tilemap/MapFileReport.h"

#include <cstdarg>
#include <cstdio>
#include <set>

#include "files/FileMistake.h"
#include "files/FileUtils.h"

namespace engine {
namespace {
std::set<std::string>* loadReports = nullptr;  // the lines of the load under way
}  // namespace

MapLoadReports::MapLoadReports() : outermost_(!loadReports) {
    if (outermost_) loadReports = new std::set<std::string>();
}

MapLoadReports::~MapLoadReports() {
    if (!outermost_) return;
    delete loadReports;
    loadReports = nullptr;
}

void reportMapFile(const std::string& path, const std::string& field, const std::string& found,
                   const std::string& expected) {
    if (loadReports && !loadReports->insert(path + '\n' + field + '\n' + found + '\n' + expected).second) return;
    logFileMistake(path, field, found, expected);
}

std::string mapText(const char* format, ...) {
    va_list args;
    va_start(args, format);
    char line[512];
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    return line;
}

std::string andMore(std::size_t count) { return count > 1 ? mapText(" and %zu more", count - 1) : std::string(); }

std::string whyUnread(const std::string& path) {
    FileUtils* files = FileUtils::getInstance();
    return (files && files->isFileExist(path) ? "an empty file " : "no file ") + path;
}

}  // namespace engine
