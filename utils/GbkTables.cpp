/*
 * Fills two lookup arrays, one per direction, by asking iconv about each two-byte code and then
 * adding a fixed set of private-use codes. Both accessors share one function-local instance,
 * filled under a once flag before its address is handed out, so the pointers stay valid and the
 * contents no longer change.
 */
#include "utils/GbkTables.h"

#include "engine/base/Log.h"
#include "utils/IconvText.h"

#include <array>
#include <cstring>
#include <mutex>

namespace engine::gbk {

namespace {

struct CodeTables {
    std::array<uint16_t, 0x8000> toUnicode{};
    std::array<uint16_t, 0x10000> toGbk{};

    void add(uint16_t code, uint16_t codePoint) {
        // Dropping the lead's top bit halves the array: 0x8140 lands at index 0x0140.
        toUnicode[tableIndex(code >> 8, code & 0xFF)] = codePoint;
        toGbk[codePoint] = code;
    }
};

constexpr uint16_t kFirstCode = 0x8140;
constexpr uint16_t kLastCode = 0xFEA0;

void addIconvCodes(CodeTables& tables) {
    IconvText toUtf32("UTF-32LE", "GBK");
    // The caller goes on after this failure, so the tables then hold just the private-use codes.
    if (!toUtf32.valid()) {
        logError("GBK tables: iconv has no GBK converter");
        return;
    }
    std::string out;
    for (unsigned lead = kFirstCode >> 8; lead <= (kLastCode >> 8); ++lead) {
        for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
            const uint16_t code = static_cast<uint16_t>(lead << 8 | trail);
            if (code > kLastCode) continue;
            const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            // Four bytes of UTF-32 are exactly one code point; a longer result has no place in a
            // 16-bit entry.
            if (!toUtf32.convertExact(std::string_view(pair, 2), out) || out.size() != 4) continue;
            uint32_t codePoint;
            std::memcpy(&codePoint, out.data(), 4);
            if (codePoint > 0 && codePoint <= 0xFFFF) tables.add(code, static_cast<uint16_t>(codePoint));
        }
    }
}

void addPrivateUseCodes(CodeTables& tables) {
    tables.add(0xA8BC, 0xE7C7);
    tables.add(0xA8BF, 0xE7C8);
    for (uint16_t code = 0xFE50; code <= 0xFEA0; ++code)
        tables.add(code, static_cast<uint16_t>(0xE815 + (code - 0xFE50)));
}

const CodeTables& codeTables() {
    static CodeTables tables;
    static std::once_flag built;
    std::call_once(built, [] {
        // The order matters: the later entries overwrite what iconv gave for the same codes.
        addIconvCodes(tables);
        addPrivateUseCodes(tables);
    });
    return tables;
}

}  // namespace

const uint16_t* toUnicodeTable() { return codeTables().toUnicode.data(); }

const uint16_t* toGbkTable() { return codeTables().toGbk.data(); }

}  // namespace engine::gbk
