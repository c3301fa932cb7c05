#pragma once
#include <string>

namespace spine {

struct spEventData {
    std::string name;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
    bool hasString = false;
    explicit spEventData(std::string n) : name(std::move(n)) {}
};

// An event key of an event timeline; fireTime is the time argument of the apply step that last
// reported it.
struct spEvent {
    const spEventData* data;
    float time;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
    bool hasString = false;
    float fireTime = 0;
    spEvent(float t, const spEventData* d) : data(d), time(t) {}
};

inline spEventData* spEventData_create(const char* name) { return new spEventData(name); }
inline spEvent* spEvent_create(float time, const spEventData* data) { return new spEvent(time, data); }

}  // namespace spine
