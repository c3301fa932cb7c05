/*
 * Encodes, cuts up and rewrites URLs and other byte strings with plain searches for marks such as
 * "://", '/' and '@'. The functions share no state and do not validate URL syntax; results come
 * back as new strings or through the caller's output arguments.
 */
#include "utils/UrlText.h"

#include <algorithm>

#include "engine/base/Log.h"

namespace engine::GlobalFunc {

std::string StrURLEncode(std::string_view text)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == ' ') {
            out += "%20";
        } else if (byte >= 0x80) {
            out += '%';
            out += kDigits[byte >> 4];
            out += kDigits[byte & 15];
        } else {
            out += c;
        }
    }
    return out;
}

std::string SplitUrl(const std::string& url, std::string& scheme, std::string& path)
{
    const size_t mark = url.find("://");
    if (mark == std::string::npos) {
        scheme.clear();
        return {};
    }
    scheme = url.substr(0, mark + 3);
    const size_t slash = url.find('/', mark + 3);
    if (slash == std::string::npos) {
        engine::log("Error:url do not contain param?:%s", url.c_str());
        path.clear();
        return url.substr(mark + 3);
    }
    path = url.substr(slash);
    return url.substr(mark + 3, slash - mark - 3);
}

std::string UrlForErrorLine(std::string_view url)
{
    // The query goes first, so a "://" or '@' inside it cannot mislead the searches below.
    url = url.substr(0, url.find_first_of("?#"));
    const size_t mark = url.find("://");
    if (mark == std::string_view::npos)
        return std::string(url);
    const size_t hostStart = mark + 3;
    const size_t pathStart = std::min(url.find('/', hostStart), url.size());
    const size_t at = url.substr(0, pathStart).rfind('@');
    if (at == std::string_view::npos || at < hostStart)
        return std::string(url);
    return std::string(url.substr(0, hostStart)) + std::string(url.substr(at + 1));
}

std::string ReplaceString(std::string text, std::string_view from, std::string_view to)
{
    if (from.empty())
        return text;
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::string ReplaceChar(std::string text, char from, char to)
{
    for (char& c : text)
        if (c == from)
            c = to;
    return text;
}

void SplitString(std::string_view text, std::string_view delimiters, std::vector<std::string>& list)
{
    size_t start = 0;
    while (start < text.size()) {
        // With ',' as delimiter, "a,,b," adds "a", "" and "b".
        const size_t end = text.find_first_of(delimiters, start);
        if (end == std::string_view::npos) {
            list.emplace_back(text.substr(start));
            return;
        }
        list.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
}

}  // namespace engine::GlobalFunc
