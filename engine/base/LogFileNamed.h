#pragma once
// The named log files that scripts write (truncated at their first write in a run, kept open
// until exit). Files are found by the HashResName of their name, and then by the name itself,
// so two names with one hash still get a stream each. Log worker only.
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace Common::Detail {

class CLogFile {
public:
    static CLogFile& getInstance();
    virtual ~CLogFile();

    // Appends the formatted text (after a date line when time stamps are on) and "\n".
    void printf(const char* name, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void closeAll();

private:
    struct NamedStream {
        std::string name;
        std::FILE* stream;
    };

    CLogFile() = default;
    std::FILE* streamFor(const char* name);

    std::map<uint32_t, std::vector<NamedStream>> streams_;
};

}  // namespace Common::Detail
