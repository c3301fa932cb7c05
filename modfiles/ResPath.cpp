/*
 * Normalises a path and decides whether it stays inside its folder, working on the text alone
 * without touching the file system. Backslashes become slashes first, so the later checks need one
 * separator. Names that are already plain are returned at once; the others are rebuilt part by
 * part.
 */
#include "modfiles/ResPath.h"

#include <vector>

namespace engine {

namespace {

// True when every part between separators is a plain name: the path is already clean.
bool plainParts(std::string_view slashed) {
    if (slashed.empty() || slashed.back() == '/') return slashed.empty();
    size_t start = 0;
    // The loop runs one step past the last character so that the final part, which has no slash
    // after it, is tested too.
    for (size_t i = 0; i <= slashed.size(); ++i) {
        if (i < slashed.size() && slashed[i] != '/') continue;
        const size_t length = i - start;
        // Matches an empty part, "." and ".."; longer names such as "..." or ".ab" are plain.
        if (length == 0 || (length <= 2 && slashed[start] == '.' && slashed[i - 1] == '.')) return false;
        start = i + 1;
    }
    return true;
}

}  // namespace

std::optional<std::string> CleanRelativePath(std::string_view name) {
    std::string slashed(name);
    for (char& c : slashed)
        if (c == '\\') c = '/';
    if (!slashed.empty() && slashed.front() == '/') return std::nullopt;
    if (slashed.size() > 1 && slashed[1] == ':') return std::nullopt;  // a drive letter
    if (plainParts(slashed)) return slashed;
    // The parts are views into slashed, which must stay unchanged until they are joined.
    std::vector<std::string_view> parts;
    std::string_view rest(slashed);
    while (!rest.empty()) {
        const size_t slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            // Nothing is left to step out of: "a/../b" folds to "b", but "a/../../b" is refused.
            if (parts.empty()) return std::nullopt;
            parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    std::string clean;
    for (std::string_view part : parts) {
        if (!clean.empty()) clean += '/';
        clean += part;
    }
    // May be an empty string, as for "a/..", which is a valid result and differs from nullopt.
    return clean;
}

}  // namespace engine
