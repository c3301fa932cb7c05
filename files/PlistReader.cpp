/*
 * Turns property-list XML into a tree of values: the name is resolved, the file is loaded into an
 * XmlFile, and the parsed document is walked down from its root dict. readDict and readValue call
 * each other for nested containers, so their recursion is bounded by the nesting limit that
 * XmlFile::parse enforces. Texts are copied out, so the result outlives the document and its
 * buffer.
 */
#include "files/PlistReader.h"

#include <cstdlib>
#include <cstring>

#include "files/FileUtils.h"
#include "files/FileMistake.h"

namespace engine {

namespace {

bool named(const XmlNode* node, const char* name) {
    // Comparing lengths first keeps memcmp inside both names and stops "int" from matching
    // "integer".
    return node->name_size() == std::strlen(name) && std::memcmp(node->name(), name, node->name_size()) == 0;
}

ValueMap readDict(const XmlNode* dict);

// A number element whose text is not wholly a number still reads as its leading part (0 for
// none), and the file is told of it under the key it belongs to.
void checkNumber(const std::string& text, bool integer, const std::string& key) {
    if (isWholeNumber(text, integer)) return;
    logFileMistake(currentXmlFileName(), "key " + quotedWord(key), quotedWord(text),
                   integer ? "an integer" : "a number");
}

Value readValue(const XmlNode* node, const std::string& key) {
    if (named(node, "dict")) return Value(readDict(node));
    if (named(node, "array")) {
        ValueVector items;
        // Items inherit the array's key, so a malformed number inside an array is reported under
        // that key.
        for (const XmlNode* item = node->first_node(); item; item = item->next_sibling())
            items.push_back(readValue(item, key));
        return Value(std::move(items));
    }
    if (named(node, "true")) return Value(true);
    if (named(node, "false")) return Value(false);
    const std::string text = xmlValue(node);
    if (named(node, "integer")) {
        checkNumber(text, true, key);
        return Value(static_cast<std::int64_t>(std::strtoll(text.c_str(), nullptr, 10)));
    }
    if (named(node, "real")) {
        checkNumber(text, false, key);
        return Value(std::strtod(text.c_str(), nullptr));
    }
    return Value(text);
}

ValueMap readDict(const XmlNode* dict) {
    ValueMap map;
    for (const XmlNode* key = dict->first_node("key"); key; key = key->next_sibling("key")) {
        const XmlNode* value = key->next_sibling();
        if (!value) break;
        const std::string name = xmlValue(key);
        // Two "key" elements in a row mean the first has no value: it gets an empty text, and the
        // loop then visits the second as a key of its own.
        map.set(name, named(value, "key") ? Value(std::string()) : readValue(value, name));
    }
    return map;
}

}  // namespace

ValueMap readPlistDictionary(XmlFile& file) {
    if (file.empty()) return {};
    XmlDocument document;
    if (!file.parse(document)) return {};
    const XmlNode* plist = document.first_node("plist");
    const XmlNode* dict = plist ? plist->first_node("dict") : nullptr;
    return dict ? readDict(dict) : ValueMap();
}

ValueMap FileUtils::getValueMapFromFile(const std::string& name) {
    return getValueMapFromFileThreadSafe(fullPathForFilename(name));
}

ValueMap FileUtils::getValueMapFromFileThreadSafe(const std::string& fullPath) {
    // Returning here also leaves the thread's current XML file name as it was, which the XmlFile
    // constructor would overwrite.
    if (fullPath.empty()) return {};
    XmlFile file(fullPath);
    return readPlistDictionary(file);
}

}  // namespace engine
