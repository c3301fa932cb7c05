// Animation-set text: every line read and split as the header reader does, versions compared.
#include <string>
#include <vector>

#include "animset/AnimSetText.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::size_t position = 0, last = std::string::npos;
    std::string line, key, value;
    std::vector<std::string> parts;
    while (position != last && position < text.size()) {
        last = position;
        engine::extension::readLine(text, position, line, key, value);
        engine::extension::splitString(value, ' ', parts);
        engine::extension::compareVersion(value, "0.4");
    }
    return 0;
}
