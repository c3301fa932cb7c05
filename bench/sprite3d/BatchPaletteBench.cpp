// Animated 3D batches: 500 instances of a 30-bone chain model (50 batches of 10, each within
// the 340-matrix palette), their clips evaluated, skeletons updated and palettes gathered once
// a frame, against the bare pose and matrix products in a hand-written loop (the anchor). The
// twin's palette upload (340 matrices into uniform rows) against a memcpy of the same bytes
// (its anchor). Needs a display (xvfb-run -a).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/support/HiddenDirector.h"
#include "sprite3d/Animation3D.h"
#include "sprite3d/Sprite3D.h"
#include "sprite3d/Sprite3DBatchNode.h"
#include "sprite3d/Sprite3DBatchNodeProxy.h"

namespace engine {
namespace {

// Two pairs of benchmarks, each an engine path and its anchor. chainModel writes a model and its
// clip as JSON text, World saves that to a file and loads the batches from it, and the first
// benchmark updates them; its anchor runs the same chain from constants, without a model or a
// window. The palette pair shares the bytes made by paletteBytes. Rates are in bones per second
// for the first pair and in bytes per second for the second.
constexpr int kBones = 30;
constexpr int kBatches = 50;
// Ten instances of 30 bones need 300 matrices, which fits the palette of 340; twelve would need
// 360 and exceed it.
constexpr int kInstancesPerBatch = 10;
constexpr int kPaletteMatrices = 340;

std::string identity() { return "[1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]"; }

// A quad skinned to bone 0 of a chain of kBones bones, each one unit above its parent, with a
// clip turning every bone; the skin lists every bone so the palette has kBones matrices.
std::string chainModel() {
    // The three texts are built separately because the bones appear in three places: the mesh
    // part's skin list, the node tree and the clip's tracks. The names "b0" to "b29" tie them
    // together and must match.
    std::string skin, chain, keys;
    for (int b = 0; b < kBones; ++b) {
        const std::string name = "b" + std::to_string(b);
        skin += std::string(b ? ", " : "") + R"({"node": ")" + name + R"(", "transform": )" + identity() + "}";
        // The second key's quaternion is a turn of 45 degrees about z (sine and cosine of 22.5
        // degrees). Both keys repeat the one-unit lift, so a bone keeps its distance from its
        // parent while turning.
        keys += std::string(b ? ", " : "") + R"({"boneId": ")" + name + R"(", "keyframes": [)" +
                R"({"keyframe": 0, "translation": [0, 1, 0], "rotation": [0, 0, 0, 1], "scale": [1, 1, 1]},)" +
                R"({"keyframe": 30, "translation": [0, 1, 0], "rotation": [0, 0, 0.3827, 0.9239], "scale": [1, 1, 1]}]})";
    }
    // Runs from the tip down to the root because each node must contain the text of its child: b29
    // is written without children, b28 wraps it, and b0 ends up outermost. The node text leaves
    // its brace open so that the children can be added before it closes.
    for (int b = kBones - 1; b >= 0; --b) {
        const std::string node = R"({"id": "b)" + std::to_string(b) + R"(", "skeleton": true, "transform": [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, )" +
                                 std::string(b ? "1" : "0") + ", 0, 1]";
        chain = node + (chain.empty() ? "" : R"(, "children": [)" + chain + "]") + "}";
    }
    std::string vertices;
    // Each vertex is 13 floats in the order of the attributes below: three for position, two for
    // texture coordinates, then weights 1, 0, 0, 0 and bone indices 0, 0, 0, 0, which bind it
    // wholly to the first bone.
    for (const char* corner : {"-1, -1, 0, 0, 0", "1, -1, 0, 1, 0", "1, 1, 0, 1, 1", "-1, 1, 0, 0, 1"})
        vertices += std::string(vertices.empty() ? "" : ", ") + corner + ", 1, 0, 0, 0, 0, 0, 0, 0";
    return R"({"version": "1.10", "meshes": [{"attributes": [
        {"size": 3, "type": "GL_FLOAT", "attribute": "VERTEX_ATTRIB_POSITION"},
        {"size": 2, "type": "GL_FLOAT", "attribute": "VERTEX_ATTRIB_TEX_COORD"},
        {"size": 4, "type": "GL_FLOAT", "attribute": "VERTEX_ATTRIB_BLEND_WEIGHT"},
        {"size": 4, "type": "GL_FLOAT", "attribute": "VERTEX_ATTRIB_BLEND_INDEX"}], "vertices": [)" +
           vertices + R"(], "parts": [{"id": "a", "indices": [0, 1, 2, 0, 2, 3], "aabb": [-1, -1, 0, 1, 1, 0]}]}],
        "materials": [{"id": "m", "textures": []}],
        "nodes": [{"id": "body", "parts": [{"meshpartid": "a", "materialid": "m", "bones": [)" +
           skin + "]}]}, " + chain + R"(], "animations": [{"id": "turn", "maxFrame": 30, "bones": [)" + keys + "]}]}";
}

// Any setup step that fails leaves fewer than kBatches entries in batches, and ready reports that
// instead of the constructor.
struct World {
    Director* director = nullptr;
    std::vector<Sprite3DBatchNode*> batches;

    World() {
        director = bench::startHiddenDirector("batch-palette-bench", 320, 240);
        if (!director) return;
        const std::string path = "/tmp/zq_batch_palette_bench.c3t";
        if (FILE* file = std::fopen(path.c_str(), "wb")) {
            const std::string text = chainModel();
            std::fwrite(text.data(), 1, text.size(), file);
            std::fclose(file);
        }
        Animation3D* clip = Animation3D::create(path, "");
        for (int b = 0; b < kBatches && clip; ++b) {
            // World keeps its own reference to the batch, since the pointer is used long after
            // this constructor returns.
            Sprite3DBatchNode* batch = Sprite3DBatchNode::create();
            batch->retain();
            if (!batch->initWithFile(path)) break;
            for (int i = 0; i < kInstancesPerBatch; ++i) {
                Sprite3D* instance = Sprite3D::create();
                instance->setPosition3D({float(i), float(b), 0});
                batch->addChildAndAnimation(instance, clip, 0, -1, 30.0f, true, 0, 0);
            }
            batches.push_back(batch);
        }
    }
    bool ready() const {
        // The count is tested first, so front is never called on an empty vector. Only the first
        // batch's palette is checked, for 300 matrices.
        return batches.size() == std::size_t(kBatches) &&
               batches.front()->getMatrixPalette().size() == std::size_t(kInstancesPerBatch * kBones);
    }
};

World& world() {
    // Built at the first call and then kept, as the library may call a benchmark function several
    // times while it settles the iteration count. The anchors don't call this, so they run without
    // a display.
    static World instance;
    return instance;
}

void BM_BatchUpdateAndPalette(benchmark::State& state) {
    World& w = world();
    if (!w.ready()) {
        state.SkipWithError("no batches (no display, or the model did not load)");
        return;
    }
    for (auto _ : state) {
        for (Sprite3DBatchNode* batch : w.batches) batch->update(1.0f / 60);
        benchmark::DoNotOptimize(w.batches.back()->getMatrixPalette().back().m[12]);
    }
    state.SetItemsProcessed(state.iterations() * kBatches * kInstancesPerBatch * kBones);
}
BENCHMARK(BM_BatchUpdateAndPalette);

// The anchor: per instance and bone the lerped translation, the slerped rotation, the local
// matrix, its product with the parent's world matrix and with the inverse bind pose.
void BM_HandWrittenPaletteLoop(benchmark::State& state) {
    const Quaternion from{0, 0, 0, 1}, to{0, 0, 0.3827f, 0.9239f};
    // The model's skin transforms are identities too; the product is still made for each bone, so
    // its cost is counted.
    const Mat4 inverseBind;
    std::vector<Mat4> palette(std::size_t(kBatches * kInstancesPerBatch * kBones));
    float t = 0;
    for (auto _ : state) {
        // Starts again at 0 once the next step would pass 1, which keeps the slerp between its two
        // keys.
        t = t + 1.0f / 60 > 1 ? 0 : t + 1.0f / 60;
        std::size_t out = 0;
        for (int i = 0; i < kBatches * kInstancesPerBatch; ++i) {
            // Declared inside the loop so that every instance starts a new chain rather than
            // continuing from the last bone of the one before.
            Mat4 parent;
            for (int b = 0; b < kBones; ++b) {
                const Quaternion q = slerp(from, to, t);
                const Mat4 world = parent * (Mat4::translation(0, 1, 0) * Mat4::rotation(q));
                palette[out++] = world * inverseBind;
                // The children take the world matrix, not the palette entry, which already
                // includes the inverse bind pose.
                parent = world;
            }
        }
        benchmark::DoNotOptimize(palette.back().m[12]);
    }
    state.SetItemsProcessed(state.iterations() * kBatches * kInstancesPerBatch * kBones);
}
BENCHMARK(BM_HandWrittenPaletteLoop);

std::vector<std::uint8_t> paletteBytes() {
    // 340 matrices of 16 floats, 21,760 bytes in all.
    std::vector<std::uint8_t> bytes(std::size_t(kPaletteMatrices) * 64);
    for (std::size_t i = 0; i < bytes.size() / 4; ++i) {
        const float value = float(i % 17);
        std::memcpy(bytes.data() + 4 * i, &value, 4);
    }
    return bytes;
}

void BM_TwinPaletteRows(benchmark::State& state) {
    const std::vector<std::uint8_t> bytes = paletteBytes();
    Sprite3DBatchNodeProxy twin(nullptr);
    for (auto _ : state) {
        // The second argument counts matrices, not bytes.
        twin.setPaletteRows(bytes.data(), kPaletteMatrices);
        benchmark::DoNotOptimize(twin.getPaletteRows().back().w);
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(bytes.size()));
}
BENCHMARK(BM_TwinPaletteRows);

void BM_PaletteMemcpy(benchmark::State& state) {
    const std::vector<std::uint8_t> bytes = paletteBytes();
    std::vector<std::uint8_t> copy(bytes.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(copy.back());
        // Makes the compiler treat the copied bytes as read, so the memcpy can't be dropped as
        // unused work.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(bytes.size()));
}
BENCHMARK(BM_PaletteMemcpy);

}  // namespace
}  // namespace engine
