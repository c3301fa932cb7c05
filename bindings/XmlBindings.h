#pragma once
// CXmlDocument and CXmlElement: XML files read by scripts.
#include "script/PythonApi.h"

namespace engine::bindings {

extern PyTypeObject CXmlDocumentType;
extern PyTypeObject CXmlElementType;

void defineXmlTypes();

}  // namespace engine::bindings
