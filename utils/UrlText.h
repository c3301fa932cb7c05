#pragma once
// Text helpers of the platform functions: URL encoding and splitting, replacement, splitting.
#include <string>
#include <string_view>
#include <vector>

namespace engine::GlobalFunc {

// A space becomes "%20" and every byte of 0x80 or above "%XX"; all else, reserved characters
// included, is copied.
std::string StrURLEncode(std::string_view text);

// The host of the URL. scheme: up to and including "://"; path: from the first '/' after the
// host, query included. Without "://" the scheme and the host are empty and path is left as
// it was; without a '/' after the host, one log line, an empty path and the rest as the host.
std::string SplitUrl(const std::string& url, std::string& scheme, std::string& path);

// What an error line shows of a URL: scheme, host and path, without the user information, the
// query or the fragment, which may carry passwords and keys.
std::string UrlForErrorLine(std::string_view url);

// Every occurrence of from replaced by to, left to right; the scan resumes after the inserted
// text, so a replacement holding the searched text ends. An empty from changes nothing.
std::string ReplaceString(std::string text, std::string_view from, std::string_view to);
std::string ReplaceChar(std::string text, char from, char to);

// Appends the pieces between the delimiter characters (any of delimiters) to list; a final
// empty piece after a trailing delimiter is not added.
void SplitString(std::string_view text, std::string_view delimiters, std::vector<std::string>& list);

}  // namespace engine::GlobalFunc
