// Pack lists: the lines read and resolved, each named file opened as a pack and the line of
// each one refused. The input up to its first zero byte is the list, the rest a pack that lines
// starting with 'p' name; every other line names a file of its own text in the scratch folder
// (slashes made '_'), so no line reaches files outside it.
#include <algorithm>
#include <string>

#include "files/pack/PackManager.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string listPath = fuzz::scratchPath("packlist.txt");
    static const std::string packPath = fuzz::scratchPath("packlist.pak");
    static const std::string folder = fuzz::scratchPath("packlist-");
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t end = std::min(input.find('\0'), input.size());
    const std::string_view pack = end < input.size() ? input.substr(end + 1) : std::string_view();
    if (!fuzz::writeFile(packPath, reinterpret_cast<const uint8_t*>(pack.data()), pack.size())) return 0;
    std::string list;
    std::size_t start = 0;
    while (start <= end) {
        const std::size_t stop = std::min(input.find('\n', start), end);
        std::string line(input.substr(start, stop - start));
        if (!line.empty() && line[0] == 'p') line = packPath;
        else if (!line.empty() && line != "\r") std::replace(line.begin(), line.end(), '/', '_'), line = folder + line;
        list += line + (stop < end ? "\n" : "");
        start = stop + 1;
    }
    if (!fuzz::writeFile(listPath, reinterpret_cast<const uint8_t*>(list.data()), list.size())) return 0;
    engine::CPackManager::instance().LoadPackList(listPath);
    engine::CPackManager::instance().CloseAll();
    return 0;
}
