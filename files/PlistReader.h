#pragma once
// Property-list XML into typed values: the root "plist" element's "dict", its "key" elements
// paired with the value element after each. Unknown value elements read as texts.
#include "files/PlistValue.h"
#include "files/XmlFile.h"

namespace engine {

// Empty for a missing file, a syntax error or a document without "plist"/"dict".
ValueMap readPlistDictionary(XmlFile& file);

}  // namespace engine
