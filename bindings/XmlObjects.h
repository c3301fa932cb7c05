#pragma once
// The engine side of the scripts' XML types, over tinyxml2. A document owns its tree; an
// element keeps its document alive and remembers which load of it it was found in, so an
// element of a dropped or reloaded tree is simply empty instead of pointing into freed nodes.
#include <cstddef>
#include <optional>
#include <string>

#include "engine/base/Ref.h"

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
}  // namespace tinyxml2

namespace engine {

class XmlElement;

class XmlDocument : public Ref {
public:
    // Files larger than this are refused before parsing.
    static constexpr std::size_t kMaxFileSize = 16u << 20;

    XmlDocument();
    ~XmlDocument() override;

    // Clears the tree, reads the file through the file utilities and parses it. False for a
    // missing, empty, oversized or malformed file (nesting deeper than tinyxml2's limit too).
    bool loadFile(const std::string& path);
    // The first top-level element of that exact name; null when there is none. A new element
    // (reference count 1, owned by the caller).
    XmlElement* firstChildElement(const std::string& name);

    unsigned getGeneration() const { return generation_; }

private:
    tinyxml2::XMLDocument* document_;
    unsigned generation_ = 0;  // counts loads; elements of an earlier one are stale
};

class XmlElement : public Ref {
public:
    XmlElement() = default;  // empty: every query answers nothing
    XmlElement(XmlDocument* document, tinyxml2::XMLElement* element);
    ~XmlElement() override;

    XmlElement* firstChildElement(const std::string& name) const;
    XmlElement* nextSiblingElement(const std::string& name) const;
    std::optional<std::string> attribute(const std::string& name) const;
    // The text of the first child when it is a text node.
    std::optional<std::string> getText() const;

private:
    // The element while its document still holds the tree it came from; null otherwise.
    tinyxml2::XMLElement* live() const;
    XmlElement* inSameDocument(tinyxml2::XMLElement* element) const;

    XmlDocument* document_ = nullptr;  // retained
    tinyxml2::XMLElement* element_ = nullptr;
    unsigned generation_ = 0;
};

}  // namespace engine
