/*
 * Splits the text and the keys into UTF-8 characters and places each key at its earliest match
 * after the previous one, without ever going back to try a later match.
 */
#include "script/sys/KeyFind.h"

#include <set>

#include "utils/UTF8String.h"

namespace engine::Python::sys {
namespace {

std::vector<std::string> charactersOf(const std::string& text)
{
    UTF8String split(text);
    return split.characters();
}

bool matchesAt(const std::vector<std::string>& text, const std::vector<std::string>& key, size_t at)
{
    for (size_t i = 0; i < key.size(); ++i)
        if (at + i >= text.size() || text[at + i] != key[i])
            return false;
    return true;
}

}  // namespace

int keyFind(const std::string& textBytes, const std::vector<std::string>& keys, int distance)
{
    std::vector<std::string> text = charactersOf(textBytes);
    int last = -1;
    for (const std::string& keyBytes : keys) {
        std::vector<std::string> key = charactersOf(keyBytes);
        int found = -1;
        // The search resumes one character after the last key's start, so keys may overlap.
        for (size_t p = static_cast<size_t>(last + 1); p < text.size(); ++p) {
            if (matchesAt(text, key, p)) {
                found = static_cast<int>(p);
                break;
            }
        }
        if (found < 0)
            return -1;
        if (last >= 0 && distance >= 0) {
            // Counts different characters, including the previous key's own after its first: abbbc
            // with the keys a and c has the gap {b}, size 1.
            std::set<std::string> gap(text.begin() + last + 1, text.begin() + found);
            if (static_cast<int>(gap.size()) > distance)
                return -1;
        }
        last = found;
    }
    return last;
}

}  // namespace engine::Python::sys
