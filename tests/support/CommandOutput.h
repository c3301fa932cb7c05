#pragma once
// What a shell command writes to its standard output (header-only, for tests of any layer).
#include <cstdio>
#include <string>

namespace engine::testing {

inline std::string commandOutput(const std::string& command)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char buffer[4096];
    while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe))
        out.append(buffer, n);
    pclose(pipe);
    return out;
}

}  // namespace engine::testing
