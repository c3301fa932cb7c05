#pragma once
// The default ZNet log writer: one append stream per file name, kept open, each line behind
// a local "[YYYY-MM-DD hh:mm:ss] " stamp and flushed at once.
#include <cstdio>
#include <map>
#include <string>

namespace ZNet {

class ZNetLogManager {
public:
    ZNetLogManager() = default;
    ZNetLogManager(const ZNetLogManager&) = delete;
    ZNetLogManager& operator=(const ZNetLogManager&) = delete;
    ~ZNetLogManager();

    static ZNetLogManager& instance();

    // Creates the file's folders on first use; a file that fails to open swallows its lines.
    void write(const char* file, const char* line);

private:
    std::map<std::string, FILE*> m_streams;
};

}  // namespace ZNet
