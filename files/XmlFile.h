#pragma once
// The one loader of the XML resources (sprite sheets, plists, colour tables, configurations):
// a file read whole into a zero-terminated buffer that rapidxml parses in place. A parse that
// fails reports once ("format_wrong:", so the error log caps it with the other format errors)
// with the line and column of the error, and leaves the document empty, so callers treat it
// as a missing entry. Any thread: each buffer and document belongs to one parse; the reported
// file name is kept per thread.
#include <string>
#include <string_view>

#include <rapidxml/rapidxml.hpp>

namespace engine {

using XmlDocument = rapidxml::xml_document<char>;
using XmlNode = rapidxml::xml_node<char>;

class XmlFile {
public:
    // Reads the path as passed (callers resolve it first); missing or empty: the first byte is 0.
    explicit XmlFile(const std::string& path);
    // The text itself (for parsing bytes that are already in memory).
    static XmlFile fromText(std::string text, const std::string& name);

    char* data() { return buffer_.data(); }
    bool empty() const { return buffer_.c_str()[0] == 0; }
    // Parses the buffer into the document (emptied first); false, with the document empty, on
    // a syntax error or when the elements nest too deep for the parser's recursion.
    bool parse(XmlDocument& document);

private:
    XmlFile() = default;
    std::string buffer_;  // its terminating zero ends the text
};

// The file name last given to a loader on this thread.
const std::string& currentXmlFileName();

// The text of an element; empty for none.
std::string xmlValue(const XmlNode* node);
// An element's name and its text, in the document's buffer.
inline std::string_view xmlNameView(const XmlNode* node) { return {node->name(), node->name_size()}; }
inline std::string_view xmlValueView(const XmlNode* node) { return {node->value(), node->value_size()}; }

}  // namespace engine
