#pragma once
// The director's frame-over-time load record: a load that finds the check on
// and no recording running records itself for its duration, then appends its
// line. Game thread only.
#include <string>

namespace engine {

class LoadRecord {
public:
    explicit LoadRecord(std::string line);
    ~LoadRecord();
    LoadRecord(const LoadRecord&) = delete;
    LoadRecord& operator=(const LoadRecord&) = delete;
    // More text for the frame's record, for loads that learn what they did as they go.
    void append(const std::string& text) { _line += text; }

private:
    std::string _line;
    bool _recording = false;
};

}  // namespace engine
