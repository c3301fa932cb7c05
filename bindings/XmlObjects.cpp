#include "bindings/XmlObjects.h"

#include <tinyxml2.h>

#include "engine/base/Log.h"
#include "engine/image/LoadRecord.h"
#include "files/FileUtils.h"

namespace engine {

XmlDocument::XmlDocument() : document_(new tinyxml2::XMLDocument(true, tinyxml2::PRESERVE_WHITESPACE)) {}

XmlDocument::~XmlDocument() { delete document_; }

bool XmlDocument::loadFile(const std::string& path) {
    document_->Clear();
    ++generation_;
    Data data;
    {
        LoadRecord record("XMLDocument::LoadFile:" + path + "\n");
        data = FileUtils::getInstance()->getDataFromFile(path);
    }
    if (data.isNull()) {
        logError("XmlDocument: cannot read %s", path.c_str());
        return false;
    }
    if (data.getSize() > kMaxFileSize) {
        logError("XmlDocument: %s is larger than %zu bytes", path.c_str(), kMaxFileSize);
        return false;
    }
    const tinyxml2::XMLError error =
        document_->Parse(reinterpret_cast<const char*>(data.getBytes()), data.getSize());
    if (error != tinyxml2::XML_SUCCESS) {
        logError("XmlDocument: %s: %s", path.c_str(), document_->ErrorStr());
        document_->Clear();
        return false;
    }
    return true;
}

XmlElement* XmlDocument::firstChildElement(const std::string& name) {
    tinyxml2::XMLElement* element = document_->FirstChildElement(name.c_str());
    return element ? new XmlElement(this, element) : nullptr;
}

XmlElement::XmlElement(XmlDocument* document, tinyxml2::XMLElement* element)
    : document_(document), element_(element), generation_(document->getGeneration()) {
    document_->retain();
}

XmlElement::~XmlElement() {
    if (document_) document_->release();
}

tinyxml2::XMLElement* XmlElement::live() const {
    return document_ && document_->getGeneration() == generation_ ? element_ : nullptr;
}

XmlElement* XmlElement::inSameDocument(tinyxml2::XMLElement* element) const {
    return element ? new XmlElement(document_, element) : nullptr;
}

XmlElement* XmlElement::firstChildElement(const std::string& name) const {
    tinyxml2::XMLElement* element = live();
    return element ? inSameDocument(element->FirstChildElement(name.c_str())) : nullptr;
}

XmlElement* XmlElement::nextSiblingElement(const std::string& name) const {
    tinyxml2::XMLElement* element = live();
    return element ? inSameDocument(element->NextSiblingElement(name.c_str())) : nullptr;
}

std::optional<std::string> XmlElement::attribute(const std::string& name) const {
    tinyxml2::XMLElement* element = live();
    const char* value = element ? element->Attribute(name.c_str()) : nullptr;
    if (!value) return std::nullopt;
    return std::string(value);
}

std::optional<std::string> XmlElement::getText() const {
    tinyxml2::XMLElement* element = live();
    const tinyxml2::XMLNode* child = element ? element->FirstChild() : nullptr;
    if (!child || !child->ToText()) return std::nullopt;
    return std::string(child->Value());
}

}  // namespace engine
