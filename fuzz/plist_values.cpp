// Property lists into typed values (the dictionary road of sprite sheets).
#include <string>

#include "files/PlistReader.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::XmlFile file = engine::XmlFile::fromText(std::string(reinterpret_cast<const char*>(data), size), "fuzz");
    const engine::ValueMap map = engine::readPlistDictionary(file);
    for (const auto& [key, value] : map) {
        value.asInt();
        value.asString();
        value.asValueMap().size();
    }
    return 0;
}
