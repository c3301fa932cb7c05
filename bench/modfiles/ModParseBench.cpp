// Parsing about 1 MB of mod text (effect records and embedded pee blocks) and 1 MB of pee text
// (one block of many attributes) against the token reader alone walking every token of the same
// bytes (the floor) and a hand-written reader making the same records (the anchor).
#include <benchmark/benchmark.h>

#include <charconv>
#include <map>
#include <memory>
#include <string_view>

#include "bench/support/HandTokens.h"
#include "engine/base/HashResName.h"
#include "files/TextureExtension.h"

#include "modfiles/ModReader.h"
#include "modfiles/PeeReader.h"
#include "tests/modfiles/ModFixtures.h"
#include "utils/TextTokenReader.h"

namespace {

using engine::mod_fixtures::k;
namespace pee = engine::pee_keys;
namespace keys = engine::mod_keys;

constexpr std::size_t kTextBytes = 1 << 20;

std::string modK(const keys::Key& key) { return std::string(" ") + key.token + " "; }

const std::string& modText() {
    // Records are gathered first and counted, because the format puts each count ahead of its
    // records. Effects fill about a quarter of the text and material blocks the rest; each loop
    // stops at the first record that reaches its limit, so the text ends slightly over 1 MiB.
    static const std::string text = [] {
        std::string effects, blocks;
        int effectCount = 0, blockCount = 0;
        while (effects.size() < kTextBytes / 4) {
            // A name from a cycle of 50, then position, scale in thousandths and rotation. Names
            // may repeat since effects are kept as a list.
            effects += " fx\\a" + std::to_string(effectCount % 50) + ".gfx 1 2 3 1500 10 20 30";
            ++effectCount;
        }
        while (effects.size() + blocks.size() < kTextBytes) {
            // The running number makes every name unique, so the map of materials ends up with one
            // entry per block. The 4 announces the attributes that follow: texture, wrap, speed
            // and loop.
            blocks += " body" + std::to_string(blockCount++) + " 4" + k(pee::kTexture) + "tex\\skin.png" + k(pee::kWrap) +
                      "1" + k(pee::kSpeed) + "10 5" + k(pee::kLoop) + "2 3";
        }
        // Version 7 and two sections. The effects section holds one list with its count; the
        // material section has its own version, 8, and then the number of blocks.
        return "7 2" + modK(keys::kEffects) + "1" + modK(keys::kModelEffects) + std::to_string(effectCount) + effects +
               modK(keys::kPee) + "8 " + std::to_string(blockCount) + blocks;
    }();
    return text;
}

const std::string& peeText() {
    static const std::string text = [] {
        // The eight attributes are repeated in turn until the text is long enough. A reader meets
        // each of them many times within one block, and later values replace earlier ones.
        const std::string attributes[] = {
            k(pee::kTexture) + "tex\\body.png", k(pee::kWrap) + "1", k(pee::kSpeed) + "10 5",
            k(pee::kLoop) + "2 3", k(pee::kRepeat) + "1.5 2.5", k(pee::kOffset) + "0.25 0.5",
            k(pee::kEdge) + "255 0 0 255 0 255 0 255 2.0", k(pee::kMasked) + "glow mask 3 4"};
        std::string body;
        int count = 0;
        while (body.size() < kTextBytes) body += attributes[count++ % 8];
        return "8 body " + std::to_string(count) + body;
    }();
    return text;
}

void tokenize(benchmark::State& state, const std::string& text) {
    char token[engine::CTextTokenReader::kTextTokenMax + 1];
    for (auto _ : state) {
        engine::CTextTokenReader reader;
        reader.SetData(text.data(), int32_t(text.size()), false);
        std::size_t tokens = 0;
        // The first byte is cleared before each read, so a token that stays empty marks the end of
        // the text. The loop tests that byte and not the result of NextToken.
        for (token[0] = 0; reader.NextToken(token, sizeof token), token[0]; token[0] = 0) ++tokens;
        benchmark::DoNotOptimize(tokens);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_ParseMod1MB(benchmark::State& state) {
    const std::string& text = modText();
    for (auto _ : state) {
        auto* mod = new engine::CModReader();
        engine::CTextTokenReader reader;
        reader.SetData(text.data(), int32_t(text.size()), false);
        // Also checks that both kinds of record came out, so a parse that returns early with
        // nothing is not timed as a success.
        if (!mod->read(reader) || mod->effects.empty() || mod->peeMaterials.empty()) state.SkipWithError("mod lost");
        mod->release();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ParseMod1MB)->Unit(benchmark::kMillisecond);

void BM_TokenizeMod1MB(benchmark::State& state) { tokenize(state, modText()); }
BENCHMARK(BM_TokenizeMod1MB)->Unit(benchmark::kMillisecond);

void BM_ParsePee1MB(benchmark::State& state) {
    const std::string& text = peeText();
    for (auto _ : state) {
        auto* reader = new engine::CPeeReader();
        engine::CTextTokenReader tokens;
        tokens.SetData(text.data(), int32_t(text.size()), false);
        if (!reader->parse(tokens, -1) || !reader->edgeEffect) state.SkipWithError("pee lost");
        reader->release();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ParsePee1MB)->Unit(benchmark::kMillisecond);

// What a skilled engineer writes for the same text: one pass over the bytes with the format's
// separators, keys by the format's name hash, numbers by from_chars, names cleaned into paths
// as the readers do (a name leaving its folder is refused), one object per material block.
struct HandPee {
    std::string name, diffuse, normal, uvColor, uvMask;
    int wrap = 0;
    // These defaults have to equal the engine's, because sameMaterial compares attributes the text
    // never sets. The mod text, for one, gives no repeat or offset, so there 1 and 0 are compared
    // as they stand.
    double speed[2] = {0, 0}, loop[2] = {-1, -1};
    float repeat[2] = {1, 1}, offset[2] = {0, 0};
    // Empty if the block has no edge attribute, otherwise nine values: eight channels scaled to
    // 0..1 and a last number taken as written.
    std::vector<float> edge;
};

// Materials are keyed by block name in sorted order, which lets the check in BM_HandReadMod1MB
// walk them beside the engine's.
struct HandMod {
    std::vector<engine::ModEffectData> effects;
    std::map<std::string, std::unique_ptr<HandPee>> materials;
};

// Reads strictly forward, so each value must be taken in the order of the text, and a reader
// serves for one pass only. A false result can leave the target partly filled; callers then report
// an error.
class HandReader : private bench::HandTokens {
public:
    explicit HandReader(const std::string& text) : HandTokens(text) {}

    // A pee file: its version, then one block.
    bool readPee(HandPee& pee) { return number<int>() == 8 && readBlock(pee); }

    // A keyed mod file of model effects and material blocks, its root the empty resource path.
    bool readMod(HandMod& mod) {
        if (number<int>() != 7) return false;
        // The count is read once, in the loop's initializer, before the first section's key.
        for (int sections = number<int>(), s = 0; s < sections; ++s) {
            const uint32_t key = keyOf(token());
            if (key == keys::kEffects.hash) {
                for (int lists = number<int>(), l = 0; l < lists; ++l) {
                    if (keyOf(token()) != keys::kModelEffects.hash) return false;
                    for (int count = number<int>(), e = 0; e < count; ++e) {
                        engine::ModEffectData& effect = mod.effects.emplace_back();
                        const std::string name = under(token());
                        if (name.empty()) return false;
                        // With an empty root the path is a slash and the cleaned name: "fx\a0.gfx"
                        // becomes "/fx/a0.gfx".
                        effect.path = "/" + name;
                        // Values in a braced list are evaluated left to right, so x, y and z are
                        // read in text order. Ordinary function arguments would not guarantee
                        // that.
                        effect.position = {number<float>(), number<float>(), number<float>()};
                        // The text holds thousandths: 1500 gives a scale of 1.5.
                        effect.scale = float(whole()) / 1000.0f;
                        effect.rotation = {float(whole()), float(whole()), float(whole())};
                    }
                }
            } else if (key == keys::kPee.hash) {
                if (number<int>() != 8) return false;
                for (int count = number<int>(), b = 0; b < count; ++b) {
                    auto pee = std::make_unique<HandPee>();
                    if (!readBlock(*pee)) return false;
                    // The key is a copy, since the material keeps its own name for sameMaterial to
                    // compare. A block whose name was seen before replaces the earlier one.
                    std::string name = pee->name;
                    mod.materials[std::move(name)] = std::move(pee);
                }
            } else {
                return false;
            }
        }
        return true;
    }

private:

    // A whole value as the mod's integers are written: the float's whole part.
    int whole() { return int(number<float>()); }

    // Reads the name, the attribute count, and then key and values in turn. An empty key means the
    // text has ended, and the block is accepted with what it has. An unknown key fails the block:
    // the number of its values is not known, so the reader could not find the next key.
    bool readBlock(HandPee& pee) {
        pee.name = std::string(token());
        for (int count = number<int>(), i = 0; i < count; ++i) {
            const std::string_view key = token();
            if (key.empty()) break;
            switch (keyOf(key)) {
                case pee::kTexture.hash: texture(pee, token()); break;
                case pee::kWrap.hash: pee.wrap = number<int>(); break;
                // The comma operator fixes the order of the two reads, so the first number goes to
                // index 0.
                case pee::kSpeed.hash: pee.speed[0] = number<int>(), pee.speed[1] = number<int>(); break;
                case pee::kLoop.hash: pee.loop[0] = number<int>(), pee.loop[1] = number<int>(); break;
                case pee::kRepeat.hash: pee.repeat[0] = number<float>(), pee.repeat[1] = number<float>(); break;
                case pee::kOffset.hash: pee.offset[0] = number<float>(), pee.offset[1] = number<float>(); break;
                case pee::kEdge.hash:
                    // The attribute can occur many times in a block; clearing keeps the list at
                    // nine values instead of adding nine each time.
                    pee.edge.clear();
                    // Dividing by 255.0 keeps the fraction, where an integer division would turn
                    // every value below 255 into 0. The sample's "255 0 0 255" becomes 1, 0, 0, 1.
                    for (int c = 0; c < 8; ++c) pee.edge.push_back(float(number<int>() / 255.0));
                    pee.edge.push_back(number<float>());
                    break;
                case pee::kMasked.hash:
                    pee.uvColor = withExtension(under(token()));
                    pee.uvMask = withExtension(under(token()));
                    // Stored in the same fields as the speed attribute, so whichever of the two
                    // comes later in the block decides.
                    pee.speed[0] = number<int>(), pee.speed[1] = number<int>();
                    break;
                default: return false;
            }
        }
        return true;
    }

    // The root here is empty: the cleaned name is the path.
    static std::string under(std::string_view name) {
        std::string path;
        path.reserve(name.size());
        size_t segment = 0;
        // Runs one step past the end, where c is taken as a slash, so the last segment is closed
        // by the same code as the others.
        for (size_t i = 0; i <= name.size(); ++i) {
            const char c = i < name.size() ? name[i] : '/';
            if (c != '/' && c != '\\') continue;
            const std::string_view part = name.substr(segment, i - segment);
            segment = i + 1;
            // Empty and "." segments vanish: "tex\.\\skin.png" becomes "tex/skin.png".
            if (part.empty() || part == ".") continue;
            // A parent step, or a colon as a segment's second character as in "c:", refuses the
            // whole name. Callers see that as an empty path, the same result as for an empty name.
            if (part == ".." || part.find(':') == 1) return {};
            if (!path.empty()) path += '/';
            path += part;
        }
        return path;
    }

    static std::string withExtension(std::string path) {
        // An empty path stays empty, so a refused name does not turn into a bare extension.
        if (!path.empty()) engine::GlobalFunc::AddDefaultTxtExt(path);
        return path;
    }

    // Derives the normal map's name from the diffuse one by putting "_n" before the extension:
    // "tex\skin.png" gives "tex/skin.png" and "tex/skin_n.png". A name without an extension gets
    // the default one on both. A refused name leaves the earlier textures as they were.
    static void texture(HandPee& pee, std::string_view name) {
        const std::string full = under(name);
        if (full.empty()) return;
        const size_t slash = full.rfind('/');
        // The search starts after the last slash, so a dot in a folder name is not taken for an
        // extension. The first dot counts: "a.b.png" gives "a_n.b.png".
        const size_t dot = full.find('.', slash == std::string::npos ? 0 : slash + 1);
        if (dot == std::string::npos) {
            pee.diffuse = full + engine::GlobalFunc::GetDefaultTxtExt();
            pee.normal = full + "_n" + engine::GlobalFunc::GetDefaultTxtExt();
            return;
        }
        pee.diffuse = full;
        pee.normal = full.substr(0, dot) + "_n" + full.substr(dot);
    }

};

// Numbers are compared exactly, so the hand-written reader has to convert them just as the engine
// does, rounding included. An edge entry missing on the engine's side matches an empty list on the
// other.
bool sameMaterial(const engine::CPeeReader& engine, const HandPee& hand) {
    const auto edge = engine.extraAttributes.find(engine::CPeeReader::kEdgeEffectKey);
    return engine.name == hand.name && engine.diffuseTexture == hand.diffuse && engine.normalTexture == hand.normal &&
           engine.uvAniColorTexture == hand.uvColor && engine.uvAniMaskTexture == hand.uvMask &&
           engine.wrapMode == hand.wrap && engine.uvAniSpeed[0] == hand.speed[0] && engine.uvAniSpeed[1] == hand.speed[1] &&
           engine.uvAniLoop[0] == hand.loop[0] && engine.uvAniLoop[1] == hand.loop[1] &&
           engine.uvAniRepeat[0] == hand.repeat[0] && engine.uvAniRepeat[1] == hand.repeat[1] &&
           engine.uvAniOffset[0] == hand.offset[0] && engine.uvAniOffset[1] == hand.offset[1] &&
           (edge == engine.extraAttributes.end() ? hand.edge.empty() : edge->second == hand.edge);
}

void BM_HandReadPee1MB(benchmark::State& state) {
    const std::string& text = peeText();
    {
        engine::CPeeReader reader;
        engine::CTextTokenReader tokens;
        tokens.SetData(text.data(), int32_t(text.size()), false);
        HandPee hand;
        // Checked once before timing, so the anchor is known to do the same work. The last
        // condition requires an edge list, as two materials both lacking one would also compare
        // equal.
        if (!reader.parse(tokens, -1) || !HandReader(text).readPee(hand) || !sameMaterial(reader, hand) || hand.edge.empty())
            return state.SkipWithError("the hand-written reader does not make the engine's material");
    }
    for (auto _ : state) {
        HandPee pee;
        // A new reader per pass starts at the beginning of the text again, and a new HandPee keeps
        // the cost of filling an empty record in the timing.
        if (!HandReader(text).readPee(pee)) state.SkipWithError("pee lost");
        benchmark::DoNotOptimize(pee.edge.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_HandReadPee1MB)->Unit(benchmark::kMillisecond);

void BM_HandReadMod1MB(benchmark::State& state) {
    const std::string& text = modText();
    {
        auto* mod = new engine::CModReader();
        engine::CTextTokenReader reader;
        reader.SetData(text.data(), int32_t(text.size()), false);
        HandMod hand;
        // The sizes are compared first because the loops below index and step both sides together,
        // with only one side's end tested.
        bool same = mod->read(reader) && HandReader(text).readMod(hand) && mod->effects.size() == hand.effects.size() &&
                    mod->peeMaterials.size() == hand.materials.size();
        for (size_t i = 0; same && i < hand.effects.size(); ++i) {
            const engine::ModEffectData &a = mod->effects[i], &b = hand.effects[i];
            same = a.path == b.path && a.position == b.position && a.scale == b.scale && a.rotation == b.rotation;
        }
        // Both maps are walked in step, so entries pair up by position; comparing the keys catches
        // any difference in names or order.
        auto h = hand.materials.begin();
        for (auto e = mod->peeMaterials.begin(); same && e != mod->peeMaterials.end(); ++e, ++h)
            same = e->first == h->first && sameMaterial(*e->second, *h->second);
        // Released before the result is tested, so the early return does not leak the reader.
        mod->release();
        if (!same) return state.SkipWithError("the hand-written reader does not make the engine's records");
    }
    for (auto _ : state) {
        HandMod mod;
        if (!HandReader(text).readMod(mod)) state.SkipWithError("mod lost");
        benchmark::DoNotOptimize(mod.effects.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_HandReadMod1MB)->Unit(benchmark::kMillisecond);

// The floor for the pee text: the same bytes split into tokens, with no key or number interpreted.
void BM_TokenizePee1MB(benchmark::State& state) { tokenize(state, peeText()); }
BENCHMARK(BM_TokenizePee1MB)->Unit(benchmark::kMillisecond);

}  // namespace
