// Parsing about 1 MB of mod text (effect records and embedded pee blocks) and 1 MB of pee text
// (one block of many attributes) against the token reader alone walking every token of the same
// bytes (the floor) and, for pee, a hand-written reader making the same material (the anchor).
#include <benchmark/benchmark.h>

#include <charconv>
#include <string_view>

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
    static const std::string text = [] {
        std::string effects, blocks;
        int effectCount = 0, blockCount = 0;
        while (effects.size() < kTextBytes / 4) {
            effects += " fx\\a" + std::to_string(effectCount % 50) + ".gfx 1 2 3 1500 10 20 30";
            ++effectCount;
        }
        while (effects.size() + blocks.size() < kTextBytes) {
            blocks += " body" + std::to_string(blockCount++) + " 4" + k(pee::kTexture) + "tex\\skin.png" + k(pee::kWrap) +
                      "1" + k(pee::kSpeed) + "10 5" + k(pee::kLoop) + "2 3";
        }
        return "7 2" + modK(keys::kEffects) + "1" + modK(keys::kModelEffects) + std::to_string(effectCount) + effects +
               modK(keys::kPee) + "8 " + std::to_string(blockCount) + blocks;
    }();
    return text;
}

const std::string& peeText() {
    static const std::string text = [] {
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

// What a skilled engineer writes for the same block: one pass over the bytes with the format's
// separators, keys by the format's name hash, numbers by from_chars, names cleaned into paths
// under the root as the reader does (a name leaving the root is refused).
struct HandPee {
    std::string name, diffuse, normal, uvColor, uvMask;
    int wrap = 0;
    double speed[2] = {0, 0}, loop[2] = {-1, -1};
    float repeat[2] = {1, 1}, offset[2] = {0, 0};
    std::vector<float> edge;
};

class HandPeeReader {
public:
    explicit HandPeeReader(const std::string& text) : at_(text.data()), end_(text.data() + text.size()) {}

    bool read(HandPee& pee) {
        if (number<int>() != 8) return false;
        pee.name = std::string(token());
        for (int count = number<int>(), i = 0; i < count && !(token().empty() && at_ == end_); ++i) {
            char key[64];
            const std::string_view t = last_;
            const size_t n = std::min(t.size(), sizeof key - 1);
            std::memcpy(key, t.data(), n);
            key[n] = 0;
            switch (engine::HashResName(key)) {
                case pee::kTexture.hash: texture(pee, token()); break;
                case pee::kWrap.hash: pee.wrap = number<int>(); break;
                case pee::kSpeed.hash: pee.speed[0] = number<int>(), pee.speed[1] = number<int>(); break;
                case pee::kLoop.hash: pee.loop[0] = number<int>(), pee.loop[1] = number<int>(); break;
                case pee::kRepeat.hash: pee.repeat[0] = number<float>(), pee.repeat[1] = number<float>(); break;
                case pee::kOffset.hash: pee.offset[0] = number<float>(), pee.offset[1] = number<float>(); break;
                case pee::kEdge.hash:
                    pee.edge.clear();
                    for (int c = 0; c < 8; ++c) pee.edge.push_back(float(number<int>() / 255.0));
                    pee.edge.push_back(number<float>());
                    break;
                case pee::kMasked.hash:
                    pee.uvColor = withExtension(under(token()));
                    pee.uvMask = withExtension(under(token()));
                    pee.speed[0] = number<int>(), pee.speed[1] = number<int>();
                    break;
                default: return false;
            }
        }
        return true;
    }

private:
    static bool separates(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\r' || c == '\n'; }

    // The next token; the one before the loop's check is kept in last_ for the key.
    std::string_view token() {
        while (at_ < end_ && separates(*at_)) ++at_;
        const char* start = at_;
        while (at_ < end_ && !separates(*at_)) ++at_;
        return last_ = std::string_view(start, size_t(at_ - start));
    }

    template <typename T>
    T number() {
        const std::string_view t = token();
        if constexpr (std::is_same_v<T, float>) {
            double value = 0;
            std::from_chars(t.data(), t.data() + t.size(), value);
            return float(value);
        } else {
            T value = 0;
            std::from_chars(t.data(), t.data() + t.size(), value);
            return value;
        }
    }

    // The root here is empty: the cleaned name is the path.
    static std::string under(std::string_view name) {
        std::string path;
        path.reserve(name.size());
        size_t segment = 0;
        for (size_t i = 0; i <= name.size(); ++i) {
            const char c = i < name.size() ? name[i] : '/';
            if (c != '/' && c != '\\') continue;
            const std::string_view part = name.substr(segment, i - segment);
            segment = i + 1;
            if (part.empty() || part == ".") continue;
            if (part == ".." || part.find(':') == 1) return {};
            if (!path.empty()) path += '/';
            path += part;
        }
        return path;
    }

    static std::string withExtension(std::string path) {
        if (!path.empty()) engine::GlobalFunc::AddDefaultTxtExt(path);
        return path;
    }

    static void texture(HandPee& pee, std::string_view name) {
        const std::string full = under(name);
        if (full.empty()) return;
        const size_t slash = full.rfind('/');
        const size_t dot = full.find('.', slash == std::string::npos ? 0 : slash + 1);
        if (dot == std::string::npos) {
            pee.diffuse = full + engine::GlobalFunc::GetDefaultTxtExt();
            pee.normal = full + "_n" + engine::GlobalFunc::GetDefaultTxtExt();
            return;
        }
        pee.diffuse = full;
        pee.normal = full.substr(0, dot) + "_n" + full.substr(dot);
    }

    const char* at_;
    const char* end_;
    std::string_view last_;
};

bool sameMaterial(const engine::CPeeReader& engine, const HandPee& hand) {
    const auto edge = engine.extraAttributes.find(engine::CPeeReader::kEdgeEffectKey);
    return engine.name == hand.name && engine.diffuseTexture == hand.diffuse && engine.normalTexture == hand.normal &&
           engine.uvAniColorTexture == hand.uvColor && engine.uvAniMaskTexture == hand.uvMask &&
           engine.wrapMode == hand.wrap && engine.uvAniSpeed[0] == hand.speed[0] && engine.uvAniSpeed[1] == hand.speed[1] &&
           engine.uvAniLoop[0] == hand.loop[0] && engine.uvAniLoop[1] == hand.loop[1] &&
           engine.uvAniRepeat[0] == hand.repeat[0] && engine.uvAniRepeat[1] == hand.repeat[1] &&
           engine.uvAniOffset[0] == hand.offset[0] && engine.uvAniOffset[1] == hand.offset[1] &&
           edge != engine.extraAttributes.end() && edge->second == hand.edge;
}

void BM_HandReadPee1MB(benchmark::State& state) {
    const std::string& text = peeText();
    {
        engine::CPeeReader reader;
        engine::CTextTokenReader tokens;
        tokens.SetData(text.data(), int32_t(text.size()), false);
        HandPee hand;
        if (!reader.parse(tokens, -1) || !HandPeeReader(text).read(hand) || !sameMaterial(reader, hand))
            return state.SkipWithError("the hand-written reader does not make the engine's material");
    }
    for (auto _ : state) {
        HandPee pee;
        if (!HandPeeReader(text).read(pee)) state.SkipWithError("pee lost");
        benchmark::DoNotOptimize(pee.edge.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_HandReadPee1MB)->Unit(benchmark::kMillisecond);

void BM_TokenizePee1MB(benchmark::State& state) { tokenize(state, peeText()); }
BENCHMARK(BM_TokenizePee1MB)->Unit(benchmark::kMillisecond);

}  // namespace
