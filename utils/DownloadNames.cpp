/*
 * Derives file names by narrowing string views of a URL or of reply headers and copying only the
 * final piece. A URL without a usable name gives a fixed fallback, while headers without one give
 * an empty string.
 */
#include "utils/DownloadNames.h"

#include <algorithm>
#include <cctype>

namespace engine::GlobalFunc {
namespace {

size_t findIgnoringCase(std::string_view text, std::string_view needle)
{
    // tolower is undefined for most negative values, so the characters are cast to unsigned first.
    auto found = std::search(text.begin(), text.end(), needle.begin(), needle.end(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
    return found == text.end() ? std::string_view::npos : static_cast<size_t>(found - text.begin());
}

}  // namespace

std::string DownloadNameFromUrl(std::string_view url)
{
    const size_t mark = url.find_last_of("/:");
    if (mark == std::string_view::npos)
        return "download.temp";
    std::string_view element = url.substr(mark + 1);
    if (element.find('.') == std::string_view::npos)
        return "download.temp";
    // Without a '?' rfind gives npos and substr keeps everything; "a.zip?x=1" gives "a.zip".
    return std::string(element.substr(0, element.rfind('?')));
}

std::string ContentDispositionName(std::string_view headers)
{
    constexpr std::string_view kHeader = "Content-Disposition:";
    const size_t header = findIgnoringCase(headers, kHeader);
    if (header == std::string_view::npos)
        return {};
    std::string_view line = headers.substr(header + kHeader.size());
    // Limiting the search to this line keeps a filename= in a later header from being picked up.
    line = line.substr(0, line.find_first_of("\r\n"));
    constexpr std::string_view kFilename = "filename=";
    const size_t at = findIgnoringCase(line, kFilename);
    if (at == std::string_view::npos)
        return {};
    std::string_view name = line.substr(at + kFilename.size());
    if (!name.empty() && name.front() == '"')
        name.remove_prefix(1);
    name = name.substr(0, name.find_first_of("\";"));
    const size_t slash = name.find_last_of("/\\");
    if (slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    // Checked after the path is cut off, so "a/.." is caught too; a NUL would end the name early
    // in C file calls.
    if (name.empty() || name == "." || name == ".." || name.find('\0') != std::string_view::npos)
        return {};
    return std::string(name);
}

}  // namespace engine::GlobalFunc
