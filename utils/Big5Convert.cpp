#include "utils/Big5Convert.h"

#include "utils/IconvText.h"
#include "utils/UTF8StringSplit.h"

namespace engine {

namespace {

constexpr const char* kCodePage950 = "CP950";

// A refused BIG5 sequence: a lead byte takes its trail byte with it.
size_t skipBig5(std::string_view rest) {
    const auto lead = static_cast<unsigned char>(rest[0]);
    return lead >= 0x81 && lead <= 0xFE && rest.size() >= 2 ? 2 : 1;
}

size_t skipUtf8(std::string_view rest) {
    const size_t length = utf8CharLength(rest);
    return length == 0 ? 1 : length;
}

}  // namespace

std::string ConvertBIG5ToUTF8(std::string_view text) {
    IconvText converter("UTF-8", kCodePage950);
    return converter.convertReplacing(text, '?', skipBig5);
}

std::string ConvertUTF8ToBIG5(std::string_view text) {
    IconvText converter(kCodePage950, "UTF-8");
    return converter.convertReplacing(text, '?', skipUtf8);
}

}  // namespace engine
