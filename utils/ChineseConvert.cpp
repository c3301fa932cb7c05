#include "utils/ChineseConvert.h"

#include "engine/base/DirectorPurgeSteps.h"
#include "utils/EncodingUtf8.h"
#include "utils/GbkTables.h"
#include "utils/UTF8StringSplit.h"

#include <array>
#include <map>
#include <vector>

namespace engine {

namespace {

constexpr uint32_t kDictionarySetBit = 0x10000;
constexpr int kTextTablesPurgeOrder = 22;

// What the scripts add lives until the director's next purge.
void emptyDictionariesAtPurge() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    addDirectorPurgeStep(kTextTablesPurgeOrder, "text tables", [](bool) { InitGBKTables(); });
}

// Output pairs of the GBK dictionaries: lead in the low byte, trail in the next.
struct GbkDictionaries {
    bool built = false;
    std::array<uint16_t, 0x8000> simplToTrad{};
    std::array<uint32_t, 0x8000> tradToSimpl{};

    void reset() {
        for (uint32_t i = 0; i < 0x8000; ++i) {
            const uint16_t identity = static_cast<uint16_t>((i >> 8 | 0x80) | (i & 0xFF) << 8);
            simplToTrad[i] = identity;
            tradToSimpl[i] = identity;
        }
        built = true;
    }
    GbkDictionaries& ensureBuilt() {
        if (!built) reset();
        return *this;
    }
};

GbkDictionaries& gbkDictionaries() {
    static GbkDictionaries tables;
    return tables.ensureBuilt();
}

struct Utf8Dictionaries {
    std::map<uint32_t, uint32_t> tradToSimpl;
    std::map<uint32_t, uint32_t> simplToTrad;
};

Utf8Dictionaries& utf8Dictionaries() {
    static Utf8Dictionaries maps;
    return maps;
}

uint16_t pairOf(uint16_t code) { return static_cast<uint16_t>((code >> 8) | (code & 0xFF) << 8); }

using CaseTable = std::array<char, 128>;

const CaseTable& caseTableFor(int option) {
    static const auto tables = [] {
        std::array<CaseTable, 3> t{};  // unchanged, lower, upper
        for (int c = 0; c < 128; ++c) {
            t[0][c] = static_cast<char>(c);
            t[1][c] = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
            t[2][c] = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
        }
        return t;
    }();
    if (option & kTrad2SimplLower) return tables[1];
    if (option & kTrad2SimplUpper) return tables[2];
    return tables[0];
}

// Bytes taken by an escape that starts with b (0 when b starts none).
size_t escapeLength(unsigned char b) { return b == 0x7F || b == 0x80 ? 3 : b == 0xFF ? 4 : 0; }

// Rewrites extended GBK text in place; the result is never longer than what it read.
class GbkRewriter {
public:
    explicit GbkRewriter(std::string& text) : text_(text) {}
    bool done() const { return in_ >= text_.size(); }
    size_t position() const { return in_; }
    unsigned char byteAt(size_t ahead) const { return static_cast<unsigned char>(text_[in_ + ahead]); }
    size_t remaining() const { return text_.size() - in_; }

    void put(unsigned char b, size_t consumed) {
        text_[out_++] = static_cast<char>(b);
        in_ += consumed;
    }
    void putPair(uint16_t pair) {
        text_[out_++] = static_cast<char>(pair & 0xFF);
        text_[out_++] = static_cast<char>(pair >> 8);
        in_ += 2;
    }
    void copy(size_t count) {
        for (size_t n = 0; n < count && in_ < text_.size(); ++n) text_[out_++] = text_[in_++];
    }
    // Handles what both directions treat alike: ASCII, escapes and a lead cut off at the end.
    // Answers false when a two-byte character is next.
    bool copyNonPair(const CaseTable& caseTable) {
        const unsigned char b = byteAt(0);
        if (b < 0x80 && b != 0x7F) put(static_cast<unsigned char>(caseTable[b]), 1);
        else if (const size_t escape = escapeLength(b)) copy(escape);
        else if (remaining() < 2) copy(1);
        else return false;
        return true;
    }
    void finish() { text_.resize(out_); }

private:
    std::string& text_;
    size_t in_ = 0;
    size_t out_ = 0;
};

bool outsideGb2312(uint16_t pair) {
    const unsigned lead = pair & 0xFF, trail = pair >> 8;
    return lead < 0xA1 || lead > 0xF7 || trail <= 0xA0;
}

int tradToSimplGbk(std::string& text, int option) {
    GbkDictionaries& tables = gbkDictionaries();
    const CaseTable& caseTable = caseTableFor(option);
    int firstUnknown = -1;
    GbkRewriter walk(text);
    while (!walk.done()) {
        if (walk.copyNonPair(caseTable)) continue;
        const unsigned char lead = walk.byteAt(0), trail = walk.byteAt(1);
        if ((option & kTrad2SimplHalfWidth) && lead == 0xA1 && trail == 0xA1) {
            walk.put(' ', 2);
        } else if ((option & kTrad2SimplHalfWidth) && lead == 0xA3 && trail > 0xA0) {
            walk.put(static_cast<unsigned char>(caseTable[trail & 0x7F]), 2);
        } else if (option & kTrad2SimplDictionary) {
            const uint32_t entry = tables.tradToSimpl[gbk::tableIndex(lead, trail)];
            const auto pair = static_cast<uint16_t>(entry & 0xFFFF);
            if (firstUnknown < 0 && !(entry & kDictionarySetBit) && outsideGb2312(pair))
                firstUnknown = static_cast<int>(walk.position());
            walk.putPair(pair);
        } else {
            walk.copy(2);
        }
    }
    walk.finish();
    return firstUnknown;
}

void simplToTradGbk(std::string& text) {
    GbkDictionaries& tables = gbkDictionaries();
    const CaseTable& unchanged = caseTableFor(0);
    GbkRewriter walk(text);
    while (!walk.done()) {
        if (walk.copyNonPair(unchanged)) continue;
        walk.putPair(tables.simplToTrad[gbk::tableIndex(walk.byteAt(0), walk.byteAt(1))]);
    }
    walk.finish();
}

// Replaces each three-byte character found in the map by its value.
bool replaceFromMap(const std::map<uint32_t, uint32_t>& map, const std::string& ch, std::string& out) {
    if (ch.size() != 3) return false;
    const auto found = map.find(packUtf8Char(ch));
    if (found == map.end()) return false;
    out += unpackUtf8Char(found->second);
    return true;
}

size_t joinedLength(const std::vector<std::string>& characters) {
    size_t length = 0;
    for (const std::string& ch : characters) length += ch.size();
    return length;
}

void simplToTradUtf8(std::string& text) {
    std::vector<std::string> characters;
    SplitUTF8Characters(text, characters, false);
    const auto& map = utf8Dictionaries().simplToTrad;
    std::string out;
    for (const std::string& ch : characters)
        if (!replaceFromMap(map, ch, out)) out += ch;
    out.append(text, joinedLength(characters));
    text = std::move(out);
}

void tradToSimplUtf8(std::string& text, int option) {
    std::vector<std::string> characters;
    SplitUTF8Characters(text, characters, false);
    const auto& map = utf8Dictionaries().tradToSimpl;
    const CaseTable& caseTable = caseTableFor(option);
    std::string out;
    for (const std::string& ch : characters) {
        if (ch.size() == 1) {
            out += caseTable[static_cast<unsigned char>(ch[0]) & 0x7F];
            continue;
        }
        if ((option & kTrad2SimplHalfWidth) && ch.size() == 3) {
            const auto* bytes = reinterpret_cast<const unsigned char*>(ch.data());
            const uint32_t half = FullWidthToHalfWidth(bytes);
            if (half != packUtf8Char(ch)) {
                out += caseTable[half & 0x7F];
                continue;
            }
        }
        if ((option & kTrad2SimplDictionary) && replaceFromMap(map, ch, out)) continue;
        out += ch;
    }
    text = std::move(out);
}

}  // namespace

void InitGBKTables() {
    gbkDictionaries().reset();
    utf8Dictionaries().tradToSimpl.clear();
    utf8Dictionaries().simplToTrad.clear();
}

void Simpl2TradInPlace(std::string& text, bool isUtf8) {
    if (isUtf8) simplToTradUtf8(text);
    else simplToTradGbk(text);
}

int Trad2SimplInPlace(std::string& text, int option, bool isUtf8) {
    if (!isUtf8) return tradToSimplGbk(text, option);
    tradToSimplUtf8(text, option);
    return -1;
}

void AddTrad2SimplDictEntriesUtf8(std::span<const std::pair<uint32_t, uint32_t>> entries, bool flush) {
    emptyDictionariesAtPurge();
    Utf8Dictionaries& maps = utf8Dictionaries();
    if (flush) {
        maps.tradToSimpl.clear();
        maps.simplToTrad.clear();
    }
    for (const auto& [traditional, simplified] : entries) {
        maps.tradToSimpl.emplace(traditional, simplified);
        maps.simplToTrad.emplace(simplified, traditional);
    }
}

void AddTrad2SimplDictEntriesGbk(std::span<const uint32_t> entries, bool flush) {
    emptyDictionariesAtPurge();
    GbkDictionaries& tables = gbkDictionaries();
    if (flush) tables.reset();
    for (const uint32_t entry : entries) {
        const auto traditional = static_cast<uint16_t>(entry >> 16);
        const auto simplified = static_cast<uint16_t>(entry & 0xFFFF);
        tables.tradToSimpl[gbk::tableIndex(traditional >> 8, traditional & 0xFF)] = pairOf(simplified) | kDictionarySetBit;
        tables.simplToTrad[gbk::tableIndex(simplified >> 8, simplified & 0xFF)] = pairOf(traditional);
    }
}

}  // namespace engine
