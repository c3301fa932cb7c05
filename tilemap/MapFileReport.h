#pragma once
// Where a reader of a game's map files skips, clamps or guesses, it logs the line every
// hand-written file gets (files/FileMistake.h), so an author learns which file and which field
// is wrong instead of seeing a garbled map. Readers report once per load, never per frame.
#include <cstddef>
#include <string>

namespace engine {

// "<path>, <field>: found <found>, expected <expected>", unless this load logged it already.
void reportMapFile(const std::string& path, const std::string& field, const std::string& found,
                   const std::string& expected);

// While one lives, a line reported already is not repeated: one map's load may read a file
// twice, as when the block grid serves as the shelter grid too. Game thread only.
class MapLoadReports {
public:
    MapLoadReports();
    ~MapLoadReports();
    MapLoadReports(const MapLoadReports&) = delete;
    MapLoadReports& operator=(const MapLoadReports&) = delete;
};

// printf into a string, for the fields of a report.
std::string mapText(const char* format, ...) __attribute__((format(printf, 1, 2)));

// " and N more" after the first of count places a report names; empty for one.
std::string andMore(std::size_t count);

// "no file <path>" or "an empty file <path>": why a file the map names gave no bytes.
std::string whyUnread(const std::string& path);

}  // namespace engine
