#pragma once
// Reading the values of a particle file's dictionary: an absent key gives 0, false or empty.
#include <string>

#include "files/PlistValue.h"

namespace engine::particle_file {

inline float readFloat(const ValueMap& map, const char* key) {
    const Value* v = map.find(key);
    return v ? v->asFloat() : 0.0f;
}
inline int readInt(const ValueMap& map, const char* key) {
    const Value* v = map.find(key);
    return v ? v->asInt() : 0;
}
inline bool readBool(const ValueMap& map, const char* key) {
    const Value* v = map.find(key);
    return v && v->asBool();
}
inline std::string readString(const ValueMap& map, const char* key) {
    const Value* v = map.find(key);
    return v ? v->asString() : std::string();
}
// Null unless the key holds a dictionary.
inline const ValueMap* readMap(const ValueMap& map, const char* key) {
    const Value* v = map.find(key);
    return v && v->getType() == Value::Type::Map ? &v->asValueMap() : nullptr;
}

}  // namespace engine::particle_file
