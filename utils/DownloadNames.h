#pragma once
// The names downloads are saved under: from the URL, and from a reply's Content-Disposition
// header (reply bytes from outside: the name is kept to one component inside the folder).
#include <string>
#include <string_view>

namespace engine::GlobalFunc {

// The URL's last element (after its last '/' or ':') cut at its last '?', when that element
// has an extension (a '.'); else "download.temp".
std::string DownloadNameFromUrl(std::string_view url);

// The filename= of the first "Content-Disposition:" line of the header text (the name of the
// header in any letter case), one opening double quote skipped, up to the line's end, a
// double quote or ';'; only its last path component (after '/' or '\'). Empty when there is
// none, or when that component is empty, "." or "..".
std::string ContentDispositionName(std::string_view headers);

}  // namespace engine::GlobalFunc
