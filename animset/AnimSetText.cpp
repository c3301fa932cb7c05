#include "animset/AnimSetText.h"

#include <cstdlib>

namespace engine::extension {

std::size_t leadingTabs(const std::string& text, std::size_t position) {
    std::size_t count = 0;
    while (position + count < text.size() && text[position + count] == '\t') ++count;
    return count;
}

bool readLine(const std::string& text, std::size_t& position, std::string& line, std::string& key,
              std::string& value) {
    const std::size_t end = text.find('\n', position);
    if (end == std::string::npos) return false;
    line.assign(text, position, end - position);
    position = end + 1;
    // Files saved with CR LF read like LF files: otherwise the empty separator line would hold
    // a CR and the header would swallow the blocks.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) return false;
    const std::size_t blank = line.find(' ');
    if (blank == std::string::npos) {
        key = line;
        value.clear();
    } else {
        key.assign(line, 0, blank);
        value.assign(line, blank + 1, std::string::npos);
    }
    return true;
}

std::size_t lineContentEnd(const std::string& text, std::size_t position) {
    std::size_t end = text.find('\n', position);
    if (end == std::string::npos) end = text.size();
    if (end > position && text[end - 1] == '\r') --end;
    return end;
}

void splitString(const std::string& text, char separator, std::vector<std::string>& parts) {
    parts.clear();
    std::size_t start = 0;
    for (std::size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, start)) {
        parts.emplace_back(text, start, at - start);
        start = at + 1;
    }
    if (start < text.size()) parts.emplace_back(text, start, std::string::npos);
}

int compareVersion(const std::string& a, const std::string& b) {
    std::vector<std::string> pa, pb;
    splitString(a, '.', pa);
    splitString(b, '.', pb);
    for (std::size_t i = 0; i < pa.size(); ++i) {
        if (i >= pb.size()) return 1;
        const int x = std::atoi(pa[i].c_str()), y = std::atoi(pb[i].c_str());
        if (x < y) return -1;
        if (x > y) return 1;
    }
    return pa.size() < pb.size() ? -1 : 0;
}

}  // namespace engine::extension
