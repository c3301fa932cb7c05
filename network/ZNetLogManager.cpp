/*
 * Appends time-stamped lines to files, opening each on its first line and keeping the stream in a
 * map until the manager is destroyed.
 */
#include "network/ZNetLogManager.h"

#include <sys/stat.h>

#include <ctime>

namespace ZNet {
namespace {

constexpr size_t kFolderPrefixLimit = 255;

FILE* openCreatingFolders(const std::string& name) {
    std::string path = name;
    for (char& c : path)
        if (c == '\\') c = '/';
    // Makes each parent in turn: "a/b/c.txt" makes "a", then "a/b". Starting at 1 skips a leading
    // slash. An existing folder makes mkdir fail harmlessly, and fopen decides the outcome.
    for (size_t i = 1; i < path.size() && i < kFolderPrefixLimit; ++i)
        if (path[i] == '/') ::mkdir(path.substr(0, i).c_str(), 0755);
    return std::fopen(path.c_str(), "a");
}

}  // namespace

ZNetLogManager::~ZNetLogManager() {
    for (auto& [name, stream] : m_streams)
        if (stream) std::fclose(stream);
}

ZNetLogManager& ZNetLogManager::instance() {
    static ZNetLogManager manager;
    return manager;
}

void ZNetLogManager::write(const char* file, const char* line) {
    auto found = m_streams.find(file);
    // A failed open is stored as null, so it is not tried again.
    if (found == m_streams.end()) found = m_streams.emplace(file, openCreatingFolders(file)).first;
    FILE* stream = found->second;
    if (!stream) return;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::fprintf(stream, "[%04d-%02d-%02d %02d:%02d:%02d] %s\n", local.tm_year + 1900,
                 local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, line);
    std::fflush(stream);
}

}  // namespace ZNet
