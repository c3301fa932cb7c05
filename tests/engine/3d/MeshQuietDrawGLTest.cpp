// An unchanged mesh's draw writes its draw record from what its last draw left: after every kind
// of change, a mesh drawn that way writes the same records and posts the same render tasks as a
// twin mesh that looks at everything again at each draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "engine/3d/MaterialObj.h"
#include "engine/base/ThreadTaskManager.h"
#include "tests/engine/3d/MeshDrawSupport.h"

namespace engine::testing {
namespace {

// One mesh with its own two-pass material chain and a third pass to add.
struct Side {
    Mesh* mesh = nullptr;
    MaterialObj* head = nullptr;
    MaterialObj* next = nullptr;
    MaterialObj* third = nullptr;
};

// What one draw wrote, record by record, and how many render tasks it posted. The bytes nobody
// writes (the draw record's last ones, the lights record's after the ambient colour) are left
// out or zeroed.
struct Drawn {
    std::vector<std::vector<std::uint8_t>> records;
    std::size_t tasks = 0;
};

class MeshQuietDrawTest : public MeshDrawTest {
protected:
    Side makeSide(const std::string& file) {
        Side side;
        side.mesh = loadCube(file);
        side.head = keep(new MaterialObj());
        side.next = keep(new MaterialObj());
        side.third = keep(new MaterialObj());
        for (MaterialObj* material : {side.head, side.next, side.third}) material->release();
        side.head->setNextMaterialObj(side.next);
        side.mesh->setMaterialObj(side.head);
        return side;
    }
    Drawn draw(Mesh* mesh, const Mat4& transform, bool lit, const Vec4& colour) {
        const ZQCommandBuffer& buffer = *director()->getCommandBuffer();
        const RenderTaskQueue& tasks = ThreadTaskManager::getInstance()->renderTaskQueue();
        const std::uint32_t start = buffer.getUsedSize();
        const std::size_t posted = tasks.pendingCount();
        mesh->draw(1.5f, transform, 4, lit, 0xFFFFFFFFu, colour, 7, 0.25f);
        Drawn drawn{{}, tasks.pendingCount() - posted};
        const std::vector<SeenMeshRecord> seen = meshFrameRecords(buffer, start);
        for (std::size_t i = 0; i < seen.size(); ++i) {
            const std::uint32_t at = std::uint32_t(seen[i].bytes - buffer.writtenAt(0));
            const std::uint32_t end = i + 1 < seen.size() ? std::uint32_t(seen[i + 1].bytes - buffer.writtenAt(0))
                                                          : buffer.getUsedSize();
            const std::uint32_t length =
                seen[i].id == mesh_command::kMeshDraw ? MeshDrawRecord::kRenderingToTexture + 1 : end - at;
            std::vector<std::uint8_t>& record = drawn.records.emplace_back(seen[i].bytes, seen[i].bytes + length);
            if (seen[i].id == mesh_command::kMeshSetLights)
                std::fill(record.begin() + MeshSetLightsRecord::kAmbient + 12,
                          record.begin() + MeshSetLightsRecord::kArrays, 0);
        }
        return drawn;
    }
    // The other mesh's twin address in `drawn` becomes `own`'s: the one field that tells the
    // two meshes' records apart.
    static void asOwn(Drawn& drawn, const MeshProxy* other, const MeshProxy* own) {
        for (std::vector<std::uint8_t>& record : drawn.records)
            for (std::size_t at = 0; at + sizeof other <= record.size(); at += 4)
                if (std::memcmp(record.data() + at, &other, sizeof other) == 0)
                    std::memcpy(record.data() + at, &own, sizeof own);
    }
};

TEST_F(MeshQuietDrawTest, EveryChangeWritesWhatTheDrawThatLooksAtEverythingWrites) {
    Side kept = makeSide(writeCubeC3b("quiet-kept.c3b", true));
    Side fresh = makeSide(writeCubeC3b("quiet-fresh.c3b", true));
    ASSERT_NE(kept.mesh, nullptr);
    ASSERT_NE(fresh.mesh, nullptr);
    MaterialObj* unrelated = keep(new MaterialObj());
    unrelated->release();
    MaterialObj* replacement = keep(new MaterialObj());
    replacement->release();
    BaseLight* light = nullptr;

    struct Step {
        const char* what;
        std::function<void(Side&)> change;  // applied to both sides
        bool lit = false;
        float x = 0;
        float alpha = 1;
        bool hidden = false;
    };
    const std::vector<Step> steps = {
        {"first draws", [](Side&) {}},
        {"nothing changed", [](Side&) {}},
        {"transform moved", [](Side&) {}, false, 2},
        {"colour changed", [](Side&) {}, false, 2, 0.5f},
        {"head material changed", [](Side& s) { s.head->setDepthTestEnabled(false); }},
        {"second pass changed", [](Side& s) { s.next->setCullFaceEnabled(true); }},
        {"uniforms set", [](Side& s) { s.head->bumpUniformsVersion(true); }},
        {"second pass uniforms set", [](Side& s) { s.next->bumpUniformsVersion(true); }},
        {"third pass added", [](Side& s) { s.head->setNextMaterialObj(s.third); }},
        {"third pass changed", [](Side& s) { s.third->setDepthTestEnabled(false); }},
        {"third pass removed", [](Side& s) { s.head->setNextMaterialObj(nullptr); }},
        {"outline pass added", [](Side& s) { s.head->setOutlineEffect(true, 0.5f, {255, 0, 0, 255}, true, false, 0); }},
        {"outline pass removed", [](Side& s) { s.head->setOutlineEffect(false, 0.5f, {255, 0, 0, 255}, true, false, 0); }},
        {"a material no mesh uses changed", [&](Side&) { unrelated->enableFog(true); }},
        {"hidden", [](Side& s) { s.mesh->setVisible(false); }, false, 0, 1, true},
        {"hidden and its material changed", [](Side& s) { s.head->setDepthTestEnabled(true); }, false, 0, 1, true},
        {"shown", [](Side& s) { s.mesh->setVisible(true); }},
        {"forced transparent", [](Side& s) { s.mesh->setForceTransparent(true); }},
        {"drawn as lines", [](Side& s) { s.mesh->enableDrawLine(true); }},
        {"transparent texture", [](Side& s) { s.mesh->setTransparentTexture(true); }},
        {"lit without lights", [](Side&) {}, true},
        {"a light added", [&](Side&) { if (!light) light = addLight(LightType::Directional, 255, 128, 64); }, true},
        {"lit, nothing changed", [](Side&) {}, true},
        {"no lighting", [](Side& s) { s.mesh->setNoLighting(true); }, true},
        {"lighting again", [](Side& s) { s.mesh->setNoLighting(false); }, true},
        {"unlit again", [](Side&) {}},
        {"palette asked for without a skin", [](Side& s) { s.mesh->setPaletteRequest(true); }},
        {"material replaced", [&](Side& s) { s.mesh->setMaterialObj(replacement); }},
        {"material removed", [](Side& s) { s.mesh->setMaterialObj(nullptr); }},
        {"material set again", [](Side& s) { s.mesh->setMaterialObj(s.head); }},
        {"not forced transparent", [](Side& s) { s.mesh->setForceTransparent(false); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change(kept);
        step.change(fresh);
        const Mat4 transform = Mat4::translation(step.x, 0, 0);
        const Vec4 colour{1, 0.5f, 0.25f, step.alpha};
        // The change's draw, then two more with nothing changed.
        for (int repeat = 0; repeat < 3; ++repeat) {
            SCOPED_TRACE(repeat);
            // Without a skin the palette request sends nothing but makes the draw look at everything.
            fresh.mesh->setPaletteRequest(true);
            Drawn expected = draw(fresh.mesh, transform, step.lit, colour);
            const Drawn seen = draw(kept.mesh, transform, step.lit, colour);
            asOwn(expected, fresh.mesh->getProxy(), kept.mesh->getProxy());
            EXPECT_EQ(seen.records, expected.records);
            EXPECT_EQ(seen.tasks, expected.tasks);
            if (step.hidden) {
                EXPECT_TRUE(seen.records.empty());
                continue;
            }
            // Whatever came first, the draw record comes last, with this draw's values.
            ASSERT_FALSE(seen.records.empty());
            const std::uint8_t* record = seen.records.back().data();
            EXPECT_EQ(readCommandHeader(record).id, mesh_command::kMeshDraw);
            EXPECT_EQ(readCommandField<const MeshProxy*>(record, MeshDrawRecord::kProxy), kept.mesh->getProxy());
            EXPECT_EQ(readCommandField<float>(record, MeshDrawRecord::kTransform + 48), step.x);
            EXPECT_EQ(readCommandField<float>(record, MeshDrawRecord::kColor + 12), step.alpha);
            EXPECT_EQ(record[MeshDrawRecord::kLit], step.lit ? 1 : 0);
        }
        // The records and tasks reach the render thread, as between frames.
        runFrameAndWait();
    }
}

}  // namespace
}  // namespace engine::testing
