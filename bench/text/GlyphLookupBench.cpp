// Glyph lookup among 2,000 resident glyphs (the atlas's index, against a plain unordered_map and
// against a depth-first walk over the split nodes), and making a new glyph (render, place, free)
// against FT_Load_Glyph with rendering alone.
#include <benchmark/benchmark.h>

#include <unordered_map>
#include <vector>

#include "text/FreeTypeAtlas.h"

namespace engine {
namespace {

// Times three ways of finding one of the same resident glyphs, then two ways of producing a glyph
// from the font file. The lookups share one atlas, key list and map, filled once on first use and
// only read afterwards, and step through the keys in the same order, so their times compare
// directly. The two glyph makers each read the font into memory, cycle through the codes from A to
// z, and skip with an error when the font cannot be loaded.
constexpr int kResident = 2000;
constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Each record's key goes into the list and the map beside its node in the atlas, so all three
// lookups search the same set. The codes are distinct, from 0x4E00 to 0x55CF (0x4E00 + 1999).
struct Resident {
    GlyphAtlas atlas{2048, 16, 1};
    std::vector<FreeTypeLetterFrame::Key> keys;
    std::unordered_map<FreeTypeLetterFrame::Key, GlyphNode*, FreeTypeLetterFrame::KeyHash> map;
    Resident() {
        atlas.buildTree();
        for (int i = 0; i < kResident; ++i) {
            FreeTypeLetterFrame record;
            record.code = static_cast<std::uint16_t>(0x4E00 + i);
            record.fontSize = 18;
            record.width = record.height = 12;
            GlyphNode* node = atlas.allocBuddyFrame(record);
            node->retain();
            keys.push_back(record.key());
            map.emplace(record.key(), node);
        }
    }
};

// Built on the first call and kept until the program ends. The benchmarks call it before their
// loops, which keeps the 2,000 placements out of the timing.
Resident& resident() {
    static Resident r;
    return r;
}

// The walk the index replaces: depth first, descending into split nodes only.
const GlyphNode* walk(const GlyphNode* node, const FreeTypeLetterFrame::Key& key) {
    if (node->state() == buddy::kUsed && node->record().key() == key) return node;
    // A used node holding another key stops here too, and the caller goes on to the next child.
    if (node->state() != buddy::kSplit) return nullptr;
    for (int q = 1; q <= 4; ++q)
        if (const GlyphNode* found = walk(node->child(q), key)) return found;
    return nullptr;
}

void BM_AtlasFindFrame(benchmark::State& state) {
    Resident& r = resident();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(r.atlas.findFrame(r.keys[i]));
        // 7 shares no factor with 2,000, so every key is visited before any repeats, and not in
        // insertion order: 0, 7, ... 1995, then 2002 % 2000 = 2.
        i = (i + 7) % r.keys.size();
    }
}
BENCHMARK(BM_AtlasFindFrame);

void BM_UnorderedMapLookup(benchmark::State& state) {
    Resident& r = resident();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(r.map.find(r.keys[i]));
        i = (i + 7) % r.keys.size();
    }
}
BENCHMARK(BM_UnorderedMapLookup);

void BM_SplitNodeWalk(benchmark::State& state) {
    Resident& r = resident();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(walk(r.atlas.root(), r.keys[i]));
        i = (i + 7) % r.keys.size();
    }
}
BENCHMARK(BM_SplitNodeWalk);

// Gives an empty vector when the file cannot be opened, which both callers turn into a skipped
// benchmark.
std::vector<std::uint8_t> fontBytes() {
    std::vector<std::uint8_t> bytes;
    if (FILE* f = std::fopen(kFont, "rb")) {
        std::uint8_t chunk[65536];
        for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) bytes.insert(bytes.end(), chunk, chunk + n);
        std::fclose(f);
    }
    return bytes;
}

// A glyph not resident: rendered, copied, placed and freed again (its letter goes).
void BM_NewGlyph(benchmark::State& state) {
    const std::vector<std::uint8_t> bytes = fontBytes();
    FreeTypeAtlas atlas;
    if (bytes.empty() || !atlas.init(bytes.data(), bytes.size())) {
        state.SkipWithError("no DejaVu Sans");
        return;
    }
    atlas.setFontSize(18);
    char32_t code = U'A';
    for (auto _ : state) {
        // Declared inside the loop so that its destruction falls within each timed iteration.
        LetterMap letters;
        atlas.createLetters(std::u32string(1, code), letters, 1);
        benchmark::DoNotOptimize(letters.size());
        code = code == U'z' ? U'A' : code + 1;
    }
}
BENCHMARK(BM_NewGlyph);

void BM_FreeTypeLoadGlyphRender(benchmark::State& state) {
    const std::vector<std::uint8_t> bytes = fontBytes();
    FT_Library library;
    FT_Face face;
    if (bytes.empty() || FT_Init_FreeType(&library) != 0 ||
        FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face) != 0) {
        state.SkipWithError("no DejaVu Sans");
        return;
    }
    // Sizes are in 64ths of a point; at 72 dpi a point is a pixel, so this asks for 18 pixels per
    // em.
    FT_Set_Char_Size(face, 18 * 64, 18 * 64, 72, 72);
    char16_t code = u'A';
    for (auto _ : state) {
        FT_Load_Glyph(face, FT_Get_Char_Index(face, code), FT_LOAD_RENDER | FT_LOAD_NO_AUTOHINT);
        benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
        code = code == u'z' ? u'A' : static_cast<char16_t>(code + 1);
    }
    // The face reads from bytes without copying them, so the vector has to outlive it; the face
    // goes before its library.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}
BENCHMARK(BM_FreeTypeLoadGlyphRender);

}  // namespace
}  // namespace engine
