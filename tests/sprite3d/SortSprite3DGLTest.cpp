/*
 * Checks that SortSprite3D reorders a sub-mesh's triangles by their distance from a camera, and
 * how such sprites share cached model data. A small JSON model is written to disk and shown as a
 * sprite; a sort request takes effect once a frame has run, after which the index buffer is read
 * back on the render thread. The buffers belong to mesh data held in the model cache, so a sort
 * asked of one sprite shows in others built from the same entry.
 */
#include <cstdio>
#include <cstring>

#include "engine/2d/Camera.h"
#include "engine/3d/MeshProxy.h"
#include "engine/3d/MeshVertexData.h"
#include "engine/renderer/IndexBuffer.h"
#include "engine/renderer/VertexBuffer.h"
#include "sprite3d/SortSprite3D.h"
#include "tests/sprite3d/Sprite3DFixtures.h"

namespace engine::testing {
namespace {

// Three flat triangles of one sub-mesh "tri" at z = 9, 5 and 7, a colour before each position;
// a camera at z = 10 looking down -z sees them 1, 5 and 3 in front of it.
std::string triangleModel(const std::string& name) {
    std::string vertices;
    // The depths are out of order on purpose: the file order 0, 1, 2 differs both from farthest
    // first seen from the front (1, 2, 0) and from behind (0, 2, 1), so an untouched buffer cannot
    // pass for a sorted one.
    for (float z : {9.0f, 5.0f, 7.0f})
        for (const char* xy : {"-1, -1", "1, -1", "0, 1"})
            vertices += std::string(vertices.empty() ? "" : ", ") + "1, 1, 1, 0.5, " + xy + ", " + std::to_string(z);
    // Each vertex is 4 + 3 = 7 floats with the position starting at the fifth, so the sort has to
    // take the position's offset from the attributes and not assume it comes first.
    const std::string json = R"({"version": "1.10", "meshes": [{"attributes": [
        {"size": 4, "type": "GL_FLOAT", "attribute": "VERTEX_ATTRIB_COLOR"},
        {"size": 3, "type": "GL_FLOAT", "attribute": "VERTEX_ATTRIB_POSITION"}], "vertices": [)" +
                             vertices + R"(], "parts": [{"id": "tri", "indices": [0, 1, 2, 3, 4, 5, 6, 7, 8],
        "aabb": [-1, -1, 5, 1, 1, 9]}]}], "materials": [{"id": "m", "textures": []}], "nodes": [)" +
                             nodeJson("tri", {"tri"}) + "]}";
    return test3d::writeTempText(name, json);
}

class SortSprite3DTest : public Sprite3DTest {
protected:
    void SetUp() override {
        Sprite3DTest::SetUp();
        camera_ = keep(Camera::createPerspective(60, 1, 0.1f, 100));
        camera_->setPosition3D({0, 0, 10});
    }
    // The triangle each place of the mesh's indices holds, from the shadow copy; the GL buffer
    // must hold the same bytes.
    std::vector<int> triangleOrder(Mesh* mesh) {
        std::vector<int> order;
        // The GL calls need the thread that owns the context. The block writes to the local vector
        // by reference, so it must have finished before the vector is returned.
        onRenderThread([&] {
            IndexBuffer* buffer = mesh->getProxy()->getMeshIndexDataProxy()->getIndexBuffer();
            const std::vector<std::uint8_t>& copy = buffer->getShadowCopy();
            std::vector<std::uint8_t> gl(copy.size());
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer->getVBO());
            glGetBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, GLsizeiptr(gl.size()), gl.data());
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
            EXPECT_EQ(gl, copy);
            // Three 16-bit indices make 6 bytes a triangle. Triangle t of the file uses vertices
            // 3t to 3t + 2, so a first index of 3 means triangle 1. This holds as long as the sort
            // moves triangles whole.
            for (std::size_t t = 0; t + 6 <= copy.size(); t += 6) {
                std::uint16_t first;
                std::memcpy(&first, copy.data() + t, 2);
                order.push_back(first / 3);
            }
        });
        return order;
    }
    SortSprite3D* loadSorted(const std::string& path) { return static_cast<SortSprite3D*>(show(SortSprite3D::create(path))); }

    Camera* camera_ = nullptr;
};

TEST_F(SortSprite3DTest, SortsTrianglesFarthestFirstOnTheRenderThread) {
    SortSprite3D* sprite = loadSorted(triangleModel("sort_tri.c3t"));
    ASSERT_NE(sprite, nullptr);
    ASSERT_EQ(sprite->getMeshes().size(), 1u);
    Mesh* mesh = sprite->getMeshes()[0];
    EXPECT_EQ(triangleOrder(mesh), (std::vector<int>{0, 1, 2}));

    // Nothing to sort by: the file's order stays.
    sprite->sortTrianglesByCamera("tri", nullptr);
    sprite->sortTrianglesByCamera("nothing", camera_);
    // A frame runs even though no change is expected, so that a sort queued by mistake would have
    // its chance to show.
    runFrameAndWait();
    EXPECT_EQ(triangleOrder(mesh), (std::vector<int>{0, 1, 2}));

    sprite->sortTrianglesByCamera("", camera_);
    runFrameAndWait();
    // From z = 10 the triangles at 9, 5 and 7 are 1, 5 and 3 away, so farthest first is 1, 2, 0.
    EXPECT_EQ(triangleOrder(mesh), (std::vector<int>{1, 2, 0}));
    sprite->sortTrianglesByCamera("tri", camera_);
    runFrameAndWait();
    EXPECT_EQ(triangleOrder(mesh), (std::vector<int>{1, 2, 0}));

    // The matrices are those of the request: the camera moved behind the triangles reverses them.
    camera_->setPosition3D({0, 0, -10});
    // The half turn makes the camera look along +z. From z = -10 the distances are 19, 15 and 17,
    // which gives 0, 2, 1.
    camera_->setRotation3D({0, 180, 0});
    sprite->sortTrianglesByCamera("tri", camera_);
    // The camera goes back before the frame runs. A sort that read it only then would give 1, 2, 0
    // again.
    camera_->setPosition3D({0, 0, 10});
    camera_->setRotation3D({0, 0, 0});
    runFrameAndWait();
    EXPECT_EQ(triangleOrder(mesh), (std::vector<int>{0, 2, 1}));
}

TEST_F(SortSprite3DTest, APlainlyCachedModelIsReadAgainOnceWithCopiedBuffers) {
    const std::string path = triangleModel("sort_cached.c3t");
    ASSERT_NE(load(path), nullptr);
    Sprite3DCache::Sprite3DData* entry = Sprite3DCache::getInstance()->getSpriteData(path);
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry->meshVertexDatas.size(), 1u);
    // Kept for its address: after the second load it is compared but not dereferenced, since the
    // reload may have released it.
    MeshVertexData* plain = entry->meshVertexDatas[0];
    EXPECT_FALSE(plain->hasShadowCopy());

    SortSprite3D* sorted = loadSorted(path);
    ASSERT_NE(sorted, nullptr);
    // Looked up again because the reload can replace the entry, which would leave the earlier
    // pointer stale.
    entry = Sprite3DCache::getInstance()->getSpriteData(path);
    ASSERT_EQ(entry->meshVertexDatas.size(), 1u);
    EXPECT_NE(entry->meshVertexDatas[0], plain);
    EXPECT_TRUE(entry->meshVertexDatas[0]->hasShadowCopy());
    EXPECT_EQ(sorted->getMeshVertexDatas(), entry->meshVertexDatas);
    // These switches are static and so affect buffers beyond this sprite's; left on, they would
    // give later plain models copies as well.
    EXPECT_FALSE(VertexBuffer::isShadowCopyEnabled() || IndexBuffer::isShadowCopyEnabled());

    // The next one is built from the cache alone, and shares the sorted order.
    std::remove(path.c_str());
    SortSprite3D* second = loadSorted(path);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getMeshVertexDatas(), entry->meshVertexDatas);
    sorted->sortTrianglesByCamera("tri", camera_);
    runFrameAndWait();
    // The sort was asked of the first sprite but is read through the second one's mesh.
    EXPECT_EQ(triangleOrder(second->getMeshes()[0]), (std::vector<int>{1, 2, 0}));
}

// A failed load must leave no cache entry behind either, or a later request could take it for a
// loaded model.
TEST_F(SortSprite3DTest, AMissingModelFails) {
    EXPECT_EQ(SortSprite3D::create(test3d::tempFolder() + "/no_such_model.c3t"), nullptr);
    EXPECT_EQ(Sprite3DCache::getInstance()->getSpriteData(test3d::tempFolder() + "/no_such_model.c3t"), nullptr);
}

}  // namespace
}  // namespace engine::testing
