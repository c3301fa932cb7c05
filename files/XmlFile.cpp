#include "files/XmlFile.h"

#include <algorithm>
#include <new>

#include "engine/base/Log.h"
#include "files/FileMistake.h"
#include "files/FileUtils.h"

namespace engine {

namespace {

thread_local std::string g_XmlFileName;

// rapidxml recurses once per nesting level; deeper documents are refused before parsing.
constexpr int kMaxNesting = 256;

// A conservative count of element nesting: start tags open, end tags and "/>" close.
bool nestsTooDeep(const char* text) {
    int depth = 0;
    for (const char* p = text; p[0] && p[1]; ++p) {
        if (p[0] == '<') {
            const char next = p[1];
            if (next == '/') --depth;
            else if (next != '!' && next != '?' && ++depth > kMaxNesting) return true;
        } else if (p[0] == '/' && p[1] == '>') {
            --depth;
        }
    }
    return false;
}

void reportXmlParseError(const char* what) {
    logResFormatError(g_XmlFileName.c_str(), kResParsing, "format_wrong: xml parse ERROR: %s\n", what);
}

// The error with where it stands in the text as the file holds it: the parse writes into its
// buffer, so the lines are counted in the text it was given.
void reportXmlParseError(const char* what, const std::string& text, std::size_t position) {
    position = std::min(position, text.size());
    const std::size_t line = TextLineCounter(text).lineOf(position);
    const std::size_t lineStart = position == 0 ? 0 : text.rfind('\n', position - 1) + 1;  // npos + 1 is 0
    logResFormatError(g_XmlFileName.c_str(), kResParsing, "format_wrong: xml parse ERROR: %s at line %zu, column %zu\n",
                      what, line, position - lineStart + 1);
}

}  // namespace

XmlFile::XmlFile(const std::string& path) {
    g_XmlFileName = path;
    FileUtils* files = FileUtils::getInstance();
    Data data = files && !path.empty() ? files->getDataFromFile(path, true) : Data();
    buffer_.assign(reinterpret_cast<const char*>(data.getBytes()), data.getSize());
}

XmlFile XmlFile::fromText(std::string text, const std::string& name) {
    g_XmlFileName = name;
    XmlFile file;
    file.buffer_ = std::move(text);
    return file;
}

bool XmlFile::parse(XmlDocument& document) {
    document.clear();
    char* text = buffer_.data();  // zero-terminated
    if (nestsTooDeep(text)) {
        reportXmlParseError("elements nested deeper than the parser allows");
        return false;
    }
    const std::string given = buffer_;
    try {
        // rapidxml skips a UTF-8 byte-order mark itself.
        document.parse<rapidxml::parse_default>(text);
        return true;
    } catch (const rapidxml::parse_error& error) {
        // The parse stops at its first error: one report per parse.
        reportXmlParseError(error.what(), given, static_cast<std::size_t>(error.where<char>() - text));
    } catch (const std::bad_alloc&) {
        logError("%s:Parse ERROR: %s\n", g_XmlFileName.c_str(), "out of memory");
    }
    document.clear();
    return false;
}

const std::string& currentXmlFileName() { return g_XmlFileName; }

std::string xmlValue(const XmlNode* node) {
    return node ? std::string(node->value(), node->value_size()) : std::string();
}

}  // namespace engine
