#pragma once
// JSON value tree of the skeleton readers. Members keep document order, duplicates included;
// lookups by key ignore letter case and take the first match; booleans read as 1 and 0.
#include <string>
#include <vector>

namespace spine {

enum JsonType { Json_False, Json_True, Json_NULL, Json_Number, Json_String, Json_Array, Json_Object };

struct Json {
    JsonType type = Json_NULL;
    std::string name;         // member key inside an object
    std::string valueString;  // string values
    double valueNumber = 0;
    std::vector<Json> children;

    int size() const { return (int)children.size(); }
    bool isString() const { return type == Json_String; }
    float asFloat() const { return type == Json_True ? 1.f : (float)valueNumber; }
    int asInt() const;
};

// Parses text; none on failure with Json_getError() telling why. Nesting is bounded.
Json* Json_create(const char* text, size_t length);
void Json_dispose(Json* value);
const char* Json_getError();

const Json* Json_getItem(const Json* object, const char* key);
const char* Json_getString(const Json* object, const char* key, const char* defaultValue);
float Json_getFloat(const Json* object, const char* key, float defaultValue);
int Json_getInt(const Json* object, const char* key, int defaultValue);

}  // namespace spine
