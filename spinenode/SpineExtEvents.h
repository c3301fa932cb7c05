#pragma once
// Events that scripts add to the animations of loaded skeletons, as if keyed in the editor:
// filed by animation and event name (a later one replaces an earlier), then inserted in one
// pass into a node's skeleton data, which every node sharing that data then fires. Events for
// animations the data lacks stay filed for a later insertion into other data. Game thread.
#include <memory>
#include <string>
#include <unordered_map>

#include "spine/SkeletonData.h"

namespace spine {

struct SpineExtEvent {
    std::string name;
    float time = 0;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
};

class SpineExtEvents {
public:
    // A negative time is refused with its error line.
    void add(const std::string& animation, std::unique_ptr<SpineExtEvent> record);
    // Inserts the filed events whose animation the data has; false when none were inserted.
    // dataKey names the data in error lines.
    bool insertInto(spSkeletonData& data, const std::string& dataKey);
    std::size_t pendingCount() const;

private:
    using Events = std::unordered_map<std::string, std::unique_ptr<SpineExtEvent>>;
    std::unordered_map<std::string, Events> pending_;
};

}  // namespace spine
