// A frame of 50 skeletons of 40 region attachments each: the nodes' update (state, apply,
// world transform) and draw (posing, colouring and writing one triangles record per
// attachment), against its anchor: the animation library's update, apply and world transform
// called directly on each node's state and skeleton, then the same records written by hand.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "engine/base/CommandBuffer.h"
#include "engine/base/Director.h"
#include "engine/renderer/Texture2D.h"
#include "spine/AnimationState.h"
#include "spine/Atlas.h"
#include "spine/Attachment.h"
#include "spine/Skeleton.h"
#include "spinenode/SkeletonBatch.h"
#include "spinenode/SkeletonTrianglesRecord.h"
#include "spinenode/SpineAnimation.h"
#include "spinenode/SpineData.h"
#include "tests/spinenode/SpineFileTexts.h"

namespace {

constexpr int kSkeletons = 50;
constexpr int kAttachments = 40;
constexpr float kFrame = 1.f / 60;

// The shared data of the 40-slot skeleton, its page given a texture that is never uploaded
// (the records only carry its address).
spine::SpineData* makeData(spine::SpineAnimation& parser, engine::Texture2D* texture) {
    spinetest::SkeletonShape shape;
    shape.slots = kAttachments;
    shape.animations = R"("walk":{"bones":{"arm":{"rotate":[{"time":0,"angle":0},{"time":1,"angle":90}]}}})";
    const std::string atlasText = spinetest::spineAtlasText(), json = spinetest::spineJson(shape);
    spine::spAtlas* atlas = parser.newAtlas(reinterpret_cast<const unsigned char*>(atlasText.data()), atlasText.size(), "a.atlas");
    spine::spSkeletonData* skeleton = parser.newSkeletonDataJson(json.data(), json.size(), 1, "bench.json");
    texture->retain();
    atlas->pages[0]->rendererObject = texture;
    auto* data = new spine::SpineData("bench.json");
    data->set(atlas, skeleton);
    return data;
}

struct Scene {
    Scene() {
        spine::SpineAnimation parser;
        data = makeData(parser, texture);
        for (int i = 0; i < kSkeletons; ++i) {
            auto* node = new spine::SpineAnimation();
            node->setSpineData(data);
            node->setForceUpdate(true);
            node->setAnimation(0, "walk", true);
            node->update(i * 0.013f);
            nodes.push_back(node);
        }
    }
    ~Scene() {
        for (auto* node : nodes) node->release();
        data->release();
    }
    engine::Texture2D* texture = new engine::Texture2D();
    spine::SpineData* data = nullptr;
    std::vector<spine::SpineAnimation*> nodes;
};

engine::ZQCommandBuffer* gameBuffer() { return engine::Director::getInstance()->getCommandBuffer(); }

void BM_SpineNodesUpdateAndDraw(benchmark::State& state) {
    Scene scene;
    engine::ZQCommandBuffer* buffer = gameBuffer();
    const engine::Mat4 transform;
    for (auto _ : state) {
        for (auto* node : scene.nodes) {
            node->update(kFrame);
            node->draw(transform, 0);
        }
        benchmark::DoNotOptimize(buffer->getUsedSize());
        buffer->reset();
        spine::SkeletonBatch::getInstance()->reset();
    }
    state.SetItemsProcessed(state.iterations() * kSkeletons * kAttachments);
}
BENCHMARK(BM_SpineNodesUpdateAndDraw);

std::uint8_t colourByte(float value) { return static_cast<std::uint8_t>(std::clamp(value, 0.0f, 255.0f)); }

// The frame's records written by hand, as a game's own renderer of these skeletons would: per
// region its colour (node x skeleton x slot x region, premultiplied), four world vertices of
// its bone's matrix, its texture coordinates and the quad's six indices. Every slot blends
// normally. Returns the bytes written.
std::size_t writeRecords(const std::vector<spine::SpineAnimation*>& nodes, const engine::Mat4& transform,
                         std::uint8_t* out) {
    using R = spine::SkeletonTrianglesRecord;
    using V = engine::V3F_C4B_T2F;
    constexpr std::uint16_t kIndices[6] = {0, 1, 2, 2, 3, 0};
    constexpr std::uint32_t kSize = R::size(4, 6), kSource = 1, kDestination = 771;  // GL_ONE, GL_ONE_MINUS_SRC_ALPHA
    constexpr std::int32_t kVertices = 4, kIndexCount = 6;
    constexpr std::uint32_t kFlags = 0;
    std::uint8_t* at = out;
    for (const auto* node : nodes) {
        const spine::spSkeleton& skeleton = *node->getSkeleton();
        const engine::Color3B& shown = node->getDisplayedColor();
        const float nodeR = shown.r / 255.0f, nodeG = shown.g / 255.0f, nodeB = shown.b / 255.0f;
        const float nodeA = node->getDisplayedOpacity() / 255.0f, z = node->getGlobalZOrder();
        for (const spine::spSlot* slot : skeleton.drawOrder) {
            const auto* region = static_cast<const spine::spRegionAttachment*>(slot->attachment);
            if (!region) continue;
            const auto* page = static_cast<const spine::spAtlasRegion*>(region->rendererObject)->page;
            const spine::spColor &k = skeleton.color, &s = slot->color, &c = region->color;
            const float alpha = nodeA * k.a * s.a * c.a * 255;
            const std::uint8_t colour[4] = {colourByte(nodeR * k.r * c.r * alpha * s.r), colourByte(nodeG * k.g * c.g * alpha * s.g),
                                            colourByte(nodeB * k.b * c.b * alpha * s.b), colourByte(alpha)};
            engine::writeCommandHeader(at, R::kId, 0);
            std::memcpy(at + R::kGlobalZ, &z, 4);
            std::memcpy(at + R::kBlendSrc, &kSource, 4);
            std::memcpy(at + R::kBlendDst, &kDestination, 4);
            std::memcpy(at + R::kTransform, transform.m, 64);
            std::memcpy(at + R::kFlags, &kFlags, 4);
            std::memcpy(at + R::kTexture, &page->rendererObject, 8);
            std::memcpy(at + R::kVertCount, &kVertices, 4);
            std::memcpy(at + R::kIndexCount, &kIndexCount, 4);
            const spine::spBone& b = *slot->bone;
            const float x = b.worldX + skeleton.x, y = b.worldY + skeleton.y, zero = 0;
            std::uint8_t* v = at + R::kHeaderSize;
            for (int i = 0; i < 8; i += 2, v += sizeof(V)) {
                const float ox = region->offset[i], oy = region->offset[i + 1];
                const float world[2] = {ox * b.a + oy * b.b + x, ox * b.c + oy * b.d + y};
                std::memcpy(v + offsetof(V, x), world, 8);
                std::memcpy(v + offsetof(V, z), &zero, 4);
                std::memcpy(v + offsetof(V, r), colour, 4);
                std::memcpy(v + offsetof(V, u), region->uvs + i, 8);
            }
            std::memcpy(at + R::kHeaderSize + R::vertexBytes(4), kIndices, sizeof kIndices);
            at += kSize;
        }
    }
    return std::size_t(at - out);
}

// The anchor: per skeleton the library's animation step, then the records written by hand,
// checked once against the nodes' own.
void BM_HandWrittenUpdateAndRecords(benchmark::State& state) {
    Scene scene;
    const engine::Mat4 transform;
    engine::ZQCommandBuffer* buffer = gameBuffer();
    std::vector<std::uint8_t> target(std::size_t(spine::SkeletonTrianglesRecord::size(4, 6)) * kSkeletons * kAttachments);
    buffer->reset();
    for (auto* node : scene.nodes) node->draw(transform, 0);
    const std::size_t written = writeRecords(scene.nodes, transform, target.data());
    const bool same = written == buffer->getUsedSize() && std::memcmp(buffer->writtenAt(0), target.data(), written) == 0;
    buffer->reset();
    spine::SkeletonBatch::getInstance()->reset();
    if (!same) return state.SkipWithError("the hand-written records differ from the nodes'");
    for (auto _ : state) {
        for (auto* node : scene.nodes) {
            spine::spSkeleton* skeleton = node->getSkeleton();
            spine::spAnimationState_update(node->getState(), kFrame);
            spine::spAnimationState_apply(node->getState(), skeleton);
            spine::spSkeleton_updateWorldTransform(skeleton);
        }
        benchmark::DoNotOptimize(writeRecords(scene.nodes, transform, target.data()));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSkeletons * kAttachments);
}
BENCHMARK(BM_HandWrittenUpdateAndRecords);

}  // namespace
