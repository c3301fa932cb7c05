#include "bindings/XmlBindings.h"

#include <optional>

#include "bindings/BindingTypes.h"
#include "bindings/ByteValues.h"
#include "bindings/SpriteBindings.h"
#include "bindings/XmlObjects.h"

namespace engine::bindings {

PyTypeObject CXmlDocumentType = blankTypeObject("CXmlDocument", 0);
PyTypeObject CXmlElementType = blankTypeObject("CXmlElement", 0);

namespace {

using D = Methods<XmlDocument, "XmlDocument">;
using E = Methods<XmlElement, "XmlElement">;

// Every element found is a new object with a new entrusted wrapper holding its only reference.
PyObject* newElement(XmlElement* element) {
    if (!element) Py_RETURN_NONE;
    PyObject* wrapper = Python::PyRefObject_alloc(&CXmlElementType, true);
    if (!wrapper) {
        element->release();
        return nullptr;
    }
    Python::linkWrapper(reinterpret_cast<Python::PyRefObject*>(wrapper), element, false);
    return wrapper;
}

PyObject* textOrNone(const std::optional<std::string>& text) {
    if (!text) Py_RETURN_NONE;
    return toPython(*text);
}

// A file that does not load names the script line that asked for it.
bool loadFile(XmlDocument& document, std::string path) {
    if (document.loadFile(path)) return true;
    logFileCreationFailed("XmlDocument_LoadFile", path.c_str());
    return false;
}

XmlDocument* createDocument(PyObject*, PyObject*) { return new XmlDocument(); }
XmlElement* createElement(PyObject*, PyObject*) { return new XmlElement(); }

}  // namespace

void defineXmlTypes() {
    PyMethodDef* documentTable = buildTable(
        {
            D::def<"LoadFile", loadFile, "loadFile">(
                {"path",
                 "Reads and parses an XML file of Resources/; 1 when it worked, else 0. A file that is not there "
                 "or does not parse logs why (with its line for a parse error), then the script line of the call; "
                 "elements found before a new LoadFile answer None from then on"}),
            D::def<"FirstChildElement",
                   [](XmlDocument& d, std::string name) { return newElement(d.firstChildElement(name)); },
                   "firstChildElement">(
                {"name", "The first top element with the name (matched exactly; '' finds none), or None"}),
        },
        {baseSet()});
    PyMethodDef* elementTable = buildTable(
        {
            E::def<"FirstChildElement",
                   [](XmlElement& e, std::string name) { return newElement(e.firstChildElement(name)); },
                   "firstChildElement">({"name", "The element's first child element with the name, or None"}),
            E::def<"NextSiblingElement",
                   [](XmlElement& e, std::string name) { return newElement(e.nextSiblingElement(name)); },
                   "nextSiblingElement">({"name", "The next element after this one with the name, or None"}),
            E::def<"Attribute", [](XmlElement& e, std::string name) { return textOrNone(e.attribute(name)); },
                   "attribute">({"name", "The value of the element's attribute, or None"}),
            E::def<"GetText", [](XmlElement& e) { return textOrNone(e.getText()); }, "getText">(
                {nullptr,
                 "The element's text, or None"}),
        },
        {baseSet()});
    defineType(CXmlDocumentType, "CXmlDocument", documentTable, initOwned<createDocument>, false, true,
               "CXmlDocument()\nAn XML document, read from a file by LoadFile");
    defineType(CXmlElementType, "CXmlElement", elementTable, initOwned<createElement>, false, true,
               "CXmlElement()\nAn element of an XML document, as the document's methods answer");
}

}  // namespace engine::bindings
