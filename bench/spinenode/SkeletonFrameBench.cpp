// A frame of 50 skeletons of 40 region attachments each: the nodes' update (state, apply,
// world transform) and draw (posing, colouring and writing one triangles record per
// attachment), against the least such a frame must do: the animation library's update, apply and
// world transform called directly on each node's state and skeleton, then each attachment's four
// world vertices by a bare loop and a copy of its record's bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "engine/base/CommandBuffer.h"
#include "engine/base/Director.h"
#include "engine/renderer/Texture2D.h"
#include "spine/AnimationState.h"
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
    spine::spSkeletonData* skeleton = parser.newSkeletonDataJson(json.data(), json.size(), 1);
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

// The anchor: per skeleton the library's animation step; per attachment, four world vertices of
// a bone matrix and a copy of the record.
void BM_BareWorldVerticesAndRecordCopy(benchmark::State& state) {
    Scene scene;
    using R = spine::SkeletonTrianglesRecord;
    const std::uint32_t recordSize = R::size(4, 6);
    std::vector<std::uint8_t> source(recordSize, 1), target(std::size_t(recordSize) * kSkeletons * kAttachments);
    const float corners[8] = {-16, -16, -16, 16, 16, 16, 16, -16};
    float world[8];
    for (auto _ : state) {
        std::size_t at = 0;
        for (auto* node : scene.nodes) {
            spine::spSkeleton* skeleton = node->getSkeleton();
            spine::spAnimationState_update(node->getState(), kFrame);
            spine::spAnimationState_apply(node->getState(), skeleton);
            spine::spSkeleton_updateWorldTransform(skeleton);
            for (const auto& slot : skeleton->slots) {
                const spine::spBone& b = *slot->bone;
                for (int i = 0; i < 4; ++i) {
                    world[i * 2] = b.a * corners[i * 2] + b.b * corners[i * 2 + 1] + b.worldX;
                    world[i * 2 + 1] = b.c * corners[i * 2] + b.d * corners[i * 2 + 1] + b.worldY;
                }
                std::memcpy(source.data() + R::kHeaderSize, world, sizeof world);
                std::memcpy(target.data() + at, source.data(), recordSize);
                at += recordSize;
            }
        }
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSkeletons * kAttachments);
}
BENCHMARK(BM_BareWorldVerticesAndRecordCopy);

}  // namespace
