// The encoding converters: extended GBK, BIG5, the Chinese script conversion with and without
// dictionaries, UTF-8 characters, full-width folding and hex text.
#include "fuzz/FuzzSupport.h"
#include "utils/Big5Convert.h"
#include "utils/ChineseConvert.h"
#include "utils/EncodingUtf8.h"
#include "utils/GbkConvert.h"
#include "utils/HexText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The tables and both dictionaries are set up once per process, before the first conversion,
    // and stay in place for all later inputs.
    static const bool ready = [] {
        engine::InitGBKTables();
        const std::pair<uint32_t, uint32_t> utf8[] = {{engine::packUtf8Char("\xE5\x9C\x8B"), engine::packUtf8Char("\xE5\x9B\xBD")}};
        engine::AddTrad2SimplDictEntriesUtf8(utf8, true);
        const uint32_t gbk[] = {0x87F8B9FA};
        engine::AddTrad2SimplDictEntriesGbk(gbk, true);
        return true;
    }();
    (void)ready;
    fuzz::Input in(data, size);
    const int option = in.byte();
    const std::string_view text = in.rest();

    std::string out;
    engine::GBK_to_UTF8(text, out);
    // The first call feeds the encoder what the decoder produced, the next one feeds it the raw
    // input.
    engine::ConvertUTF8ToGBK(engine::ConvertGBKToUTF8(text));
    engine::ConvertUTF8ToGBK(text);
    engine::IsChineseGBK(text);
    engine::ConvertUTF8ToBIG5(engine::ConvertBIG5ToUTF8(text));
    engine::ConvertUTF8ToBIG5(text);

    for (const bool isUtf8 : {false, true}) {
        std::string copy(text);
        engine::Simpl2TradInPlace(copy, isUtf8);
        // The conversion above changed the copy in place, so it is restored to let this one start
        // from the input too.
        copy = text;
        engine::Trad2SimplInPlace(copy, option & 0x0F, isUtf8);
    }

    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    uint32_t code = 0;
    // The count never exceeds the bytes present: a text of two bytes is tried with counts 1 and 2
    // only.
    for (int count = 1; count <= 6 && static_cast<size_t>(count) <= text.size(); ++count)
        engine::DecodeUTF8Char(bytes, count, &code);
    // No length is passed here, so three bytes must be present first.
    if (text.size() >= 3) engine::FullWidthToHalfWidth(bytes);
    unsigned char encoded[6];
    engine::EncodeUTF8Char(static_cast<int32_t>(engine::packUtf8Char(text.substr(0, 4))), encoded);
    engine::unpackUtf8Char(engine::packUtf8Char(text.substr(0, 4)));
    engine::HexToBytes(text, out);
    return 0;
}
