// The text token reader over outside text: tokens, numbers, lines, sections and key values,
// in an order the input picks, over owned and borrowed copies.
#include <memory>

#include "fuzz/FuzzSupport.h"
#include "utils/TextTokenReader.h"

namespace {

void walk(engine::CTextTokenReader& reader, fuzz::Input& ops) {
    for (int step = 0; step < 32; ++step) {
        const uint8_t op = ops.byte();
        const bool restart = op & 0x10, stopAtLineEnd = op & 0x20;
        switch (op & 0x0F) {
            case 0: {
                char buffer[8];
                if (reader.NextToken(buffer, sizeof buffer, restart, stopAtLineEnd) == 0 && !restart) return;
                break;
            }
            case 1: reader.ReadInt(restart, stopAtLineEnd); break;
            case 2: reader.ReadFloat(restart, stopAtLineEnd); break;
            case 3: reader.ReadString(restart, stopAtLineEnd); break;
            case 4: reader.ReadLine(); break;
            case 5: reader.Rewind(); break;
            case 6: {
                std::unique_ptr<engine::CTextTokenReader> section =
                    reader.ExtractSection(op & 0x40 ? nullptr : "images", '[', ']');
                if (section) walk(*section, ops);
                break;
            }
            case 7: reader.GetKeyValue("Scale", restart); break;
            case 8: reader.GetKeyInt("n", restart); break;
            default: return;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    std::string_view ops = in.text(16);
    const std::string_view text = in.rest();
    {
        engine::CTextTokenReader owned(text);
        fuzz::Input steps(reinterpret_cast<const uint8_t*>(ops.data()), ops.size());
        walk(owned, steps);
    }
    // Borrowed bytes without a NUL behind them: reads must stop at the size.
    engine::CTextTokenReader borrowed;
    borrowed.SetData(text.data(), static_cast<int32_t>(text.size()), false);
    fuzz::Input steps(reinterpret_cast<const uint8_t*>(ops.data()), ops.size());
    walk(borrowed, steps);
    engine::NormalizeSlashes(text);
    return 0;
}
