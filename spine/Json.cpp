/*
 * Parses JSON text into a tree of Json values and looks up members by key. Json_create feeds
 * rapidjson's events to a TreeBuilder, which keeps a stack of the containers still open and
 * appends each new value to the innermost one. The finished root moves into a heap value that the
 * caller releases with Json_dispose. A failed parse returns null and leaves its reason in a
 * per-thread string, which the next Json_create on that thread clears.
 */
#include "spine/Json.h"

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>
#include <strings.h>

#include <cmath>
#include <limits>

namespace spine {
namespace {

thread_local std::string lastError;
// Counts open containers: 512 nested arrays are accepted and the 513th fails. The limit also
// bounds the recursion when a tree is destroyed.
constexpr size_t kMaxDepth = 512;

// Builds the tree from rapidjson's iterative SAX events, so deep nesting cannot exhaust the stack.
struct TreeBuilder : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, TreeBuilder> {
    Json root;
    std::vector<Json*> open;
    std::string pendingKey;
    bool haveRoot = false;
    bool tooDeep = false;

    Json* add(JsonType type) {
        Json* value;
        if (open.empty()) {
            value = &root;
            haveRoot = true;
        } else {
            Json* parent = open.back();
            parent->children.emplace_back();
            value = &parent->children.back();
            // Key has stored the name just before the member's value arrives; array elements keep
            // an empty name.
            if (parent->type == Json_Object) value->name = std::move(pendingKey);
        }
        value->type = type;
        return value;
    }
    bool Null() { add(Json_NULL); return true; }
    bool Bool(bool b) { add(b ? Json_True : Json_False); return true; }
    bool number(double d) { add(Json_Number)->valueNumber = d; return true; }
    bool Int(int i) { return number(i); }
    bool Uint(unsigned u) { return number(u); }
    // Numbers are held as doubles, so integers beyond 2^53 may be rounded: 9007199254740993
    // becomes 9007199254740992.
    bool Int64(int64_t i) { return number((double)i); }
    bool Uint64(uint64_t u) { return number((double)u); }
    bool Double(double d) { return number(d); }
    bool String(const char* s, rapidjson::SizeType n, bool) {
        add(Json_String)->valueString.assign(s, n);
        return true;
    }
    bool Key(const char* s, rapidjson::SizeType n, bool) {
        pendingKey.assign(s, n);
        return true;
    }
    bool open_(JsonType type) {
        if (open.size() >= kMaxDepth) {
            tooDeep = true;
            // Returning false makes rapidjson stop; tooDeep lets Json_create tell this apart from
            // a syntax error.
            return false;
        }
        open.push_back(add(type));
        return true;
    }
    bool StartObject() { return open_(Json_Object); }
    bool EndObject(rapidjson::SizeType) { open.pop_back(); return true; }
    bool StartArray() { return open_(Json_Array); }
    bool EndArray(rapidjson::SizeType) { open.pop_back(); return true; }
};

}  // namespace

// Truncates towards zero and clamps to the int range, because casting a double outside it is
// undefined: 2.9 gives 2 and 3e9 gives 2147483647. Strings, null and containers give 0.
int Json::asInt() const {
    if (type == Json_True) return 1;
    if (type != Json_Number || std::isnan(valueNumber)) return 0;
    if (valueNumber >= (double)std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (valueNumber <= (double)std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return (int)valueNumber;
}

Json* Json_create(const char* text, size_t length) {
    lastError.clear();
    if (!text) {
        lastError = "no text";
        return nullptr;
    }
    TreeBuilder builder;
    // Only the innermost open value gains children, so the pointers to open values stay valid.
    rapidjson::Reader reader;
    // The stream is bounded by length, so text needs no terminating zero.
    rapidjson::MemoryStream stream(text, length);
    // Parsing stops after the root value, so text following it is ignored.
    rapidjson::ParseResult ok = reader.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseStopWhenDoneFlag>(stream, builder);
    if (!ok) {
        lastError = builder.tooDeep ? std::string("nesting too deep") : rapidjson::GetParseError_En(ok.Code());
        lastError += " at offset " + std::to_string(ok.Offset());
        return nullptr;
    }
    return new Json(std::move(builder.root));
}

void Json_dispose(Json* value) { delete value; }

// The pointer refers to the thread's own string and holds only until the next Json_create there.
const char* Json_getError() { return lastError.c_str(); }

const Json* Json_getItem(const Json* object, const char* key) {
    // Accepting null lets lookups be chained without checking each step.
    if (!object) return nullptr;
    for (const Json& child : object->children)
        if (strcasecmp(child.name.c_str(), key) == 0) return &child;
    return nullptr;
}

// A member of another type counts as missing. The returned text belongs to the tree and ends with
// it.
const char* Json_getString(const Json* object, const char* key, const char* defaultValue) {
    const Json* item = Json_getItem(object, key);
    return item && item->isString() ? item->valueString.c_str() : defaultValue;
}

float Json_getFloat(const Json* object, const char* key, float defaultValue) {
    const Json* item = Json_getItem(object, key);
    if (!item) return defaultValue;
    // A null or a string such as "5" gives the default, not 0 or 5.
    return item->type == Json_Number || item->type == Json_True || item->type == Json_False ? item->asFloat() : defaultValue;
}

int Json_getInt(const Json* object, const char* key, int defaultValue) {
    const Json* item = Json_getItem(object, key);
    if (!item) return defaultValue;
    return item->type == Json_Number || item->type == Json_True || item->type == Json_False ? item->asInt() : defaultValue;
}

}  // namespace spine
