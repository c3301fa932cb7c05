// Sprite sheets through the information path: the XML loader, the frames and metadata
// dictionaries, point, size and rectangle texts, the polygon integer lists and the report of
// the sheet's mistakes, which every parse makes.
#include <string>

#include "engine/2d/PlistInfo.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::PlistInfo info;
    engine::parsePlistInfoText(std::string(reinterpret_cast<const char*>(data), size), "/fuzz/sheet.plist", info);
    return 0;
}
