// UTF8String over outside text: the character split (joined and by code point), indexing,
// slices, edits, the GBK form and the UTF-16 offset snap.
#include "fuzz/FuzzSupport.h"
#include "utils/UTF8String.h"
#include "utils/UTF8StringSplit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    const uint8_t a = in.byte(), b = in.byte(), c = in.byte();
    const std::string_view text = in.rest();
    std::vector<std::string> list;
    engine::SplitUTF8Characters(text, list, c & 1);
    engine::utf8CharLength(text);

    auto* s = new engine::UTF8String(text, c & 2);
    const int length = s->length();
    s->getCharAt(a);
    s->getSubString(static_cast<int8_t>(a), static_cast<int8_t>(b));
    s->snapUnitOffset(a + 256 * b);
    s->hasChineseChar();
    s->toGBK();
    s->insertString(text.substr(0, b % 8), a);
    s->deleteCharactersInRange(b, a % 4);
    s->appendString(text.substr(0, a % 8));
    s->setString(text.substr(length > 0 ? 1 : 0));
    s->characters();
    s->release();
    return 0;
}
