/*
 * Turns a path into a comparable text by splitting off its head (//, / or a drive) and rebuilding
 * the remaining segments behind it.
 */
#include "script/sys/SearchPath.h"

#include <vector>

namespace engine::Python::sys {
namespace {

bool hasDrive(const std::string& path) { return path.size() >= 2 && path[1] == ':'; }

}  // namespace

std::string normalizedSearchPath(const std::string& resourceRoot, const std::string& given)
{
    std::string path = given;
    for (char& c : path)
        if (c == '\\')
            c = '/';
    bool absolute = !path.empty() && (path[0] == '/' || hasDrive(path));
    if (!absolute)
        path = resourceRoot + "/" + path;

    std::string head;
    if (path.rfind("//", 0) == 0)
        head = "//";
    else if (path[0] == '/')
        head = "/";
    else if (hasDrive(path))
        head = path.substr(0, 2) + "/";
    std::vector<std::string> segments;
    // Reading starts behind the colon, as the head's slash may be missing from the path: C:/a/../b
    // starts at 2 and gives C:/b/.
    size_t start = head.size() > 1 && hasDrive(path) ? 2 : head.size();
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        std::string segment = path.substr(start, end - start);
        if (segment == "..") {
            // A .. above the root has nothing to remove and is dropped.
            if (!segments.empty())
                segments.pop_back();
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        start = end + 1;
    }
    std::string normalized = head;
    for (const std::string& segment : segments)
        normalized += segment + "/";
    return normalized;
}

}  // namespace engine::Python::sys
