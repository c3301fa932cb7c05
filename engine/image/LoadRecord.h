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

private:
    std::string _line;
    bool _recording = false;
};

}  // namespace engine
