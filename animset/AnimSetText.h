#pragma once
// The line reader and splitter of animation-set text, and the version comparison. One read
// position is carried through every parse step.
#include <cstddef>
#include <string>
#include <vector>

namespace engine::extension {

// Reads the line at position (up to its line feed, one trailing carriage return dropped) and
// splits it at its first blank into key and value. False when no line feed follows (nothing
// changes) and for an empty line (the position moves past it, key and value stay).
bool readLine(const std::string& text, std::size_t& position, std::string& line, std::string& key,
              std::string& value);
// Where the content of the line at position ends: before its line feed (or the text's end) and
// a carriage return in front of it, so CR LF text reads as LF text.
std::size_t lineContentEnd(const std::string& text, std::size_t position);
// Every piece between separators, empty ones included; the last only when not empty.
void splitString(const std::string& text, char separator, std::vector<std::string>& parts);
// The TABs at the start of the line at position, counted inside the text.
std::size_t leadingTabs(const std::string& text, std::size_t position);
// -1, 0 or 1 as a is lower than, equal to or higher than b, piece by piece at ".".
int compareVersion(const std::string& a, const std::string& b);

}  // namespace engine::extension
