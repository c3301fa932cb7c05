/*
 * Walks the parsed dictionary of a sprite sheet and logs a line for each key or value that does
 * not fit the rule tables below. The walk starts in reportSheetMistakes with the top keys;
 * checkValue tests each known key's value and goes down into the metadata and the frames, and each
 * frame is checked against the table of the sheet's format. Below those two levels the tables hold
 * no nested kinds, so the recursion ends there. Nothing is changed or returned; the log is the
 * only result.
 */
#include "engine/2d/SheetFileCheck.h"

#include <cstdlib>
#include <initializer_list>
#include <string_view>

#include "engine/2d/PlistInfo.h"
#include "files/FileMistake.h"

namespace engine {

namespace {

enum class Kind {
    Number,
    Integer,
    Format,
    Point,  // a point or a size text
    Rect,
    Switch,  // <true/> or <false/>
    Integers,
    Names,   // an array of texts
    Frames,  // the frames dictionary
    Metadata,
    Other,   // any value reads, or the reader passes the key over
};

struct KeyRule {
    const char* key;
    Kind kind;
};

using Rules = std::initializer_list<KeyRule>;

// The tables are constants of static storage, so a Rules value can be passed and returned by copy:
// it only refers to the entries.
constexpr Rules kTopKeys = {{"frames", Kind::Frames}, {"metadata", Kind::Metadata}, {"texture", Kind::Other}};
constexpr Rules kMetadataKeys = {
    {"format", Kind::Format}, {"size", Kind::Point}, {"textureFileName", Kind::Other},
    {"pixelFormat", Kind::Other}, {"premultiplyAlpha", Kind::Other},
    // Written by the packing tools, not used here.
    {"realTextureFileName", Kind::Other}, {"smartupdate", Kind::Other},
};
constexpr Rules kFormat0Keys = {
    {"x", Kind::Number}, {"y", Kind::Number}, {"width", Kind::Number}, {"height", Kind::Number},
    {"offsetX", Kind::Number}, {"offsetY", Kind::Number}, {"originalWidth", Kind::Integer},
    {"originalHeight", Kind::Integer},
};
constexpr Rules kFormat1Keys = {
    {"frame", Kind::Rect}, {"offset", Kind::Point}, {"sourceSize", Kind::Point}, {"sourceColorRect", Kind::Other},
};
constexpr Rules kFormat2Keys = {
    {"frame", Kind::Rect}, {"offset", Kind::Point}, {"sourceSize", Kind::Point}, {"sourceColorRect", Kind::Other},
    {"rotated", Kind::Switch},
};
constexpr Rules kFormat3Keys = {
    {"textureRect", Kind::Rect}, {"textureRotated", Kind::Switch}, {"spriteOffset", Kind::Point},
    {"spriteSourceSize", Kind::Point}, {"spriteSize", Kind::Point}, {"aliases", Kind::Names},
    {"vertices", Kind::Integers}, {"verticesUV", Kind::Integers}, {"triangles", Kind::Integers},
    {"anchor", Kind::Point}, {"spriteTrimmed", Kind::Other},
};

// Any format other than 0, 1 or 2 gets the table of format 3; checkValue keeps formats outside
// 0..3 from coming here.
Rules frameRules(int format) {
    switch (format) {
    case 0: return kFormat0Keys;
    case 1: return kFormat1Keys;
    case 2: return kFormat2Keys;
    default: return kFormat3Keys;
    }
}

const KeyRule* ruleOf(Rules rules, std::string_view key) {
    for (const KeyRule& rule : rules)
        if (key == rule.key) return &rule;
    return nullptr;
}

std::string elementText(const XmlNode* value) {
    const std::string_view name = xmlNameView(value);
    if (name == "dict") return "a dictionary";
    if (name == "array") return "an array";
    return "<" + std::string(name) + ">";
}

// Splits at single spaces and skips empty entries, so "1 2  3" passes with its double space, and
// so does an empty text. The last entry has no space after it: its end becomes text.size(), start
// moves one past that, and the loop ends.
bool integersText(std::string_view text) {
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t space = text.find(' ', start);
        if (space == std::string_view::npos) space = text.size();
        const std::string_view entry = text.substr(start, space - start);
        if (!entry.empty() && !isWholeNumber(entry, true)) return false;
        start = space + 1;
    }
    return true;
}

// Other gives an empty text, which is not logged, because unreadable finds no fault with that
// kind.
const char* expectedOf(Kind kind) {
    switch (kind) {
    case Kind::Number: return "a number";
    case Kind::Integer: return "an integer";
    case Kind::Format: return "0, 1, 2 or 3";
    case Kind::Point: return "two numbers as {a,b}";
    case Kind::Rect: return "a rectangle as {{x,y},{w,h}}";
    case Kind::Switch: return "<true/> or <false/>";
    case Kind::Integers: return "integers separated by spaces";
    case Kind::Names: return "an array of names";
    case Kind::Frames:
    case Kind::Metadata: return "a dictionary";
    case Kind::Other: break;
    }
    return "";
}

// What the reader cannot read in the value; empty when it reads.
std::string unreadable(Kind kind, const XmlNode* value) {
    const std::string_view element = xmlNameView(value);
    const std::string_view text = xmlValueView(value);
    const bool container = element == "dict" || element == "array";
    switch (kind) {
    case Kind::Other: return {};
    case Kind::Frames:
    case Kind::Metadata: return element == "dict" ? std::string() : elementText(value);
    case Kind::Names: return element == "array" ? std::string() : elementText(value);
    case Kind::Switch: return element == "true" || element == "false" ? std::string() : elementText(value);
    default: break;
    }
    // A dictionary or an array where a plain value belongs is reported by its element; its own
    // text would say nothing useful.
    if (container) return elementText(value);
    bool reads = false;
    switch (kind) {
    case Kind::Number: reads = isWholeNumber(text, false); break;
    case Kind::Integer: reads = isWholeNumber(text, true); break;
    case Kind::Format: {
        // atoi needs a terminated string, and a view into the document does not promise one.
        const std::string copy(text);
        reads = isWholeNumber(text, true) && std::atoi(copy.c_str()) >= 0 && std::atoi(copy.c_str()) <= 3;
        break;
    }
    case Kind::Point: reads = isPointText(text); break;
    case Kind::Rect: reads = isRectText(text); break;
    case Kind::Integers: reads = integersText(text); break;
    default: reads = true; break;
    }
    return reads ? std::string() : quotedWord(shownName(text));
}

// Holds the file name by reference, so the string must outlive the object; reportSheetMistakes
// uses it within a single expression.
class SheetCheck {
public:
    SheetCheck(int format, const std::string& file) : format_(format), file_(file) {}

    // place names the dictionary ("metadata, ", "frame 'name', "); empty for the top one.
    void dictionary(const XmlNode* dict, Rules rules, const std::string& place, std::string_view fallback) {
        // Keys and values are siblings, so the loop pairs them itself and picks up again after a
        // mistake. With key a, key b, value: a is reported as having no value, the step goes to b,
        // and b takes the value. A null sibling ends the loop.
        for (const XmlNode* key = dict->first_node(); key;) {
            const std::string where = place + "key " + quotedWord(shownName(xmlValueView(key)));
            if (xmlNameView(key) != "key") {
                // Cuts the trailing ", " off the place, "metadata, " becoming "metadata"; each
                // non-empty place must therefore end in those two characters.
                logFileMistake(file_, place.empty() ? "top" : place.substr(0, place.size() - 2),
                               elementText(key) + " where a key goes", "<key>");
                // Steps over the stray element alone, so a key right behind it is still read as a
                // key.
                key = key->next_sibling();
                continue;
            }
            const XmlNode* value = key->next_sibling();
            if (!value || xmlNameView(value) == "key") {
                logFileMistake(file_, where, "no value", "a value after the key");
                key = value;
                continue;
            }
            const std::string_view name = xmlValueView(key);
            if (const KeyRule* rule = ruleOf(rules, name)) {
                checkValue(*rule, value, where);
            } else {
                logFileMistake(file_, where, "an unknown key",
                               nearestKnownKey(rules, [](const KeyRule& r) { return std::string_view(r.key); }, name,
                                               fallback));
            }
            key = value->next_sibling();
        }
    }

private:
    void checkValue(const KeyRule& rule, const XmlNode* value, const std::string& where) {
        const std::string found = unreadable(rule.kind, value);
        if (!found.empty()) {
            logFileMistake(file_, where, found, expectedOf(rule.kind));
            return;
        }
        if (rule.kind == Kind::Metadata) dictionary(value, kMetadataKeys, "metadata, ", "a key of the metadata");
        // With a format outside 0..3 no table fits the frames, so they are not walked; a bad
        // format text in the metadata is reported by its own rule.
        if (rule.kind == Kind::Frames && format_ >= 0 && format_ <= 3) frames(value);
    }

    void frames(const XmlNode* dict) {
        const std::string fallback = "a key of a format-" + std::to_string(format_) + " frame";
        // Goes from key to key by element name, as any name is allowed for a frame. The value is
        // still the very next sibling, so two keys in a row show up as a frame without a value.
        for (const XmlNode* key = dict->first_node("key"); key; key = key->next_sibling("key")) {
            const XmlNode* value = key->next_sibling();
            const std::string place = "frame " + quotedWord(shownName(xmlValueView(key)));
            if (!value || xmlNameView(value) == "key")
                logFileMistake(file_, place, "no value", "a dictionary after the frame's name");
            else if (xmlNameView(value) != "dict")
                logFileMistake(file_, place, elementText(value), "a dictionary");
            else
                dictionary(value, frameRules(format_), place + ", ", fallback);
        }
    }

    int format_;
    const std::string& file_;
};

}  // namespace

// root must not be null, as its first child is read at once.
void reportSheetMistakes(const XmlNode* root, int format, const std::string& file) {
    SheetCheck(format, file).dictionary(root, kTopKeys, std::string(), "'frames' or 'metadata'");
}

}  // namespace engine
