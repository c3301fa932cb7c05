/*
 * Text-only rules for paths: nothing here touches the file system.
 */
#include "files/Paths.h"

namespace engine {

bool isAbsolutePathText(std::string_view path) {
    if (!path.empty() && path[0] == '/') return true;
    // The size check asks for something after the colon, so "c:" alone is not absolute while "c:x"
    // is.
    if (path.size() > 2 && path[1] == ':') {
        char c = path[0];
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    }
    return false;
}

std::string toForwardSlashes(std::string_view path) {
    std::string out(path);
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

std::string withTrailingSlash(std::string_view path) {
    std::string out(path);
    if (!out.empty() && out.back() != '/') out += '/';
    return out;
}

}  // namespace engine
