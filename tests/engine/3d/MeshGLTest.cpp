// Meshes and their twins on the real render thread: creation and index resolution, textures by
// usage and the blend rule they bring, edits, the synchronous index count and the screen quad.
#include <gtest/gtest.h>

#include "engine/3d/Mesh.h"
#include "engine/3d/MeshArrays.h"
#include "engine/3d/MeshProxy.h"
#include "engine/3d/MeshSkin.h"
#include "engine/3d/MeshVertexData.h"
#include "engine/3d/Pass.h"
#include "engine/image/Image.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "tests/engine/3d/MeshFixtures.h"
#include "tests/engine/renderer/MaterialDrawSupport.h"
#include "tests/support/CapturedErrors.h"
#include "tests/support/StepUntil.h"

namespace engine::testing {
namespace {

// The position goes out unchanged as clip space, so the mesh's own coordinates decide which pixels
// it covers.
constexpr const char* kTexturedVertex =
    "attribute vec3 a_position;\nattribute vec2 a_texCoord;\nvarying vec2 v_uv;\n"
    "void main() { v_uv = a_texCoord; gl_Position = vec4(a_position, 1.0); }\n";
constexpr const char* kTexturedFragment =
    "uniform sampler2D u_quadTex;\nvarying vec2 v_uv;\nvoid main() { gl_FragColor = texture2D(u_quadTex, v_uv); }\n";

class MeshGLTest : public MaterialDrawTest {
protected:
    // The order matters: the references go first, then a frame runs so that render work queued by
    // those releases has its turn while the base fixture is still up.
    void TearDown() override {
        for (Ref* object : kept_) object->release();
        kept_.clear();
        runFrameAndWait();
        MaterialDrawTest::TearDown();
    }
    template <class T>
    T* keep(T* object) {
        // A null object is passed through without being stored, so callers can wrap a create call
        // directly and check the result afterwards. The comma puts both the retain and the push
        // under the one condition.
        if (object) object->retain(), kept_.push_back(object);
        return object;
    }
    // A game-side texture of one pixel, premultiplied or not.
    Texture2D* gameTexture(bool premultiplied, const std::string& path = {}) {
        static const std::uint8_t kPixel[4] = {200, 100, 50, 255};
        auto* image = new Image();
        EXPECT_TRUE(image->initWithRawData(kPixel, 4, 1, 1, 8, premultiplied));
        auto* texture = new Texture2D();
        EXPECT_TRUE(texture->initWithImage(image, PixelFormat::RGBA8888, false));
        image->release();
        texture->setPath(path);
        runFrameAndWait();
        // The creation reference holds the texture through the frame above. It is handed to the
        // autorelease pool only here, just before keep takes the reference that lasts until
        // TearDown.
        texture->autorelease();
        return keep(texture);
    }
    // The index data comes from subMesh while the twin looks its indices up by indexId, so a test
    // can make the two disagree on purpose. The vertex data is kept as well, and the frame lets
    // the render thread handle the creation before the mesh is returned.
    Mesh* meshFrom(const MeshData& data, const std::string& name, const std::string& indexId, int subMesh = 0) {
        MeshVertexData* vertexData = keep(MeshVertexData::create(data));
        EXPECT_NE(vertexData, nullptr);
        Mesh* mesh = keep(Mesh::create(name, indexId, vertexData->getMeshIndexDataByIndex(subMesh), nullptr));
        runFrameAndWait();
        return mesh;
    }

    std::vector<Ref*> kept_;
};

// Ids pair with sub-meshes by position: "body" has the indices 0, 1, 2 and "head" has 0, 1, 2, 3,
// 0, 1. The different counts, 3 and 6, show which one a mesh resolved to.
MeshData namedSubMeshes() {
    MeshData data = meshOf(4, {3, 6});
    data.subMeshIds = {"body", "head"};
    return data;
}

// Both meshes are given the index data of sub-mesh 1, so the id passed at creation is the only
// difference between them.
TEST_F(MeshGLTest, TheTwinDrawsTheSubMeshWithItsIdAndAnUnknownIdLeavesItEmpty) {
    Mesh* head = meshFrom(namedSubMeshes(), "node", "head", 1);
    Mesh* lost = meshFrom(namedSubMeshes(), "node", "neck", 1);
    EXPECT_EQ(head->getIndexCountSync(), 6);
    // Starting at -1 keeps the expected 0 of the lost mesh from passing unless the render thread
    // really wrote it.
    int headCount = -1, lostCount = -1;
    GLenum format = 0;
    onRenderThread([&] {
        headCount = head->getProxy()->getIndexCount();
        lostCount = lost->getProxy()->getIndexCount();
        format = lost->getProxy()->getIndexFormat();
    });
    EXPECT_EQ(headCount, 6);
    EXPECT_EQ(lostCount, 0) << "no twin has the id: the proxy keeps what it had (nothing)";
    EXPECT_EQ(format, GLenum(GL_UNSIGNED_SHORT));
    EXPECT_EQ(lost->getIndexCountSync(), 0);
    EXPECT_EQ(head->getMeshIndexData()->getId(), "head");
}

TEST_F(MeshGLTest, TheIndexCountAnswersWhileFramesRun) {
    Mesh* mesh = meshFrom(namedSubMeshes(), "node", "body");
    int answers[3] = {};
    // The render thread is still busy with the frame just handed off when each answer is asked for.
    for (int& answer : answers) {
        // runFrame is used here rather than runFrameAndWait, so the count is requested without
        // first waiting for the frame to finish.
        runFrame();
        answer = mesh->getIndexCountSync();
    }
    EXPECT_EQ(answers[0], 3);
    EXPECT_EQ(answers[2], 3);
}

TEST_F(MeshGLTest, ArraysInterleaveOnlyThePresentAttributes) {
    const std::vector<float> positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const std::vector<float> uv = {0, 0, 1, 0, 0, 1};
    Mesh* mesh = keep(Mesh::createWithArrays(positions, {}, uv, {0, 1, 2}, AABB()));
    ASSERT_NE(mesh, nullptr);
    runFrameAndWait();
    int size = 0, attribs = 0;
    bool hasNormal = true;
    onRenderThread([&] {
        size = mesh->getProxy()->getVertexSizeInBytes();
        attribs = mesh->getProxy()->getMeshVertexAttribCount();
        hasNormal = mesh->getProxy()->hasVertexAttrib(kAttribNormal);
    });
    // Three position floats and two uv floats make 5 x 4 = 20 bytes. The empty normal array adds
    // neither bytes nor an attribute.
    EXPECT_EQ(size, 20);
    EXPECT_EQ(attribs, 2);
    EXPECT_FALSE(hasNormal);
    EXPECT_FALSE(mesh->hasNormal());
    mesh->calculateAABB();
    EXPECT_EQ(mesh->getAABB(), (AABB{{0, 0, 0}, {1, 1, 0}})) << "an empty box is computed from the vertices";

    const InterleavedVertices v = interleaveVertexArrays(positions, {0, 0, 1, 0, 0, 1, 0, 0, 1}, uv);
    EXPECT_EQ(v.vertexSizeInFloats, 8);
    // With 8 floats per vertex, vertex 1 takes up floats 8 to 15, which is the range copied here.
    EXPECT_EQ(std::vector<float>(v.vertices.begin() + 8, v.vertices.begin() + 16),
              (std::vector<float>{1, 0, 0, 0, 0, 1, 1, 0})) << "vertex 1: position, normal, uv";
}

TEST_F(MeshGLTest, TexturesByUsageKeepOneEachAndOnlyTheDiffuseNamesTheFile) {
    Mesh* mesh = meshFrom(namedSubMeshes(), "hero", "body");
    CapturedErrors errors;
    Texture2D* first = gameTexture(false, "first.png");
    Texture2D* second = gameTexture(false, "second.png");
    Texture2D* specular = gameTexture(false, "spec.png");
    mesh->setDiffuseTexture(first);
    // The count is taken after the mesh has its reference, so the drop by one below can be put
    // down to the replacement alone.
    const int heldFirst = first->getReferenceCount();
    mesh->setDiffuseTexture(second);
    EXPECT_EQ(first->getReferenceCount(), heldFirst - 1) << "the replaced texture is released";
    mesh->setTexture(specular, Mesh::kUsageSpecular, true, true);
    // A null texture is reported under the mesh's name and changes nothing: the checks below still
    // find the second texture as the diffuse one.
    mesh->setTexture(nullptr, Mesh::kUsageDiffuse, true, true);
    EXPECT_TRUE(errors.contains("ERROR:mesh:hero setTexture nullptr"));
    EXPECT_EQ(mesh->getDiffuseTexture(), second);
    EXPECT_EQ(mesh->getTexture(Mesh::kUsageSpecular), specular);
    // The specular texture was set after the diffuse one, so a file name that followed the latest
    // call would read "spec.png" here.
    EXPECT_EQ(mesh->getTextureFileName(), "second.png");
    EXPECT_EQ(second->getUsageType(), 8);
    runFrameAndWait();
    Texture2DProxy *diffuseTwin = nullptr, *specularTwin = nullptr, *passTexture = nullptr;
    onRenderThread([&] {
        diffuseTwin = mesh->getProxy()->getTextureProxy(Mesh::kUsageDiffuse);
        specularTwin = mesh->getProxy()->getTextureProxy(Mesh::kUsageSpecular);
        passTexture = mesh->getProxy()->getMainHolder().pass->getTexture();
    });
    EXPECT_EQ(diffuseTwin, second->getProxy());
    EXPECT_EQ(specularTwin, specular->getProxy());
    EXPECT_EQ(passTexture, second->getProxy()) << "only the diffuse usage is the pass texture";
}

// The twin is built and destroyed inside the lambda, so its whole life is on the render thread.
// Only the two pointers leave it, and they are compared without being dereferenced.
TEST_F(MeshGLTest, ANullTextureTwinIsTheWhiteTexture) {
    Texture2DProxy *stored = nullptr, *white = nullptr;
    onRenderThread([&] {
        MeshProxy twin(nullptr);
        twin.setTextureProxy(nullptr, MeshProxy::kUsageDiffuse, true);
        stored = twin.getTextureProxy(MeshProxy::kUsageDiffuse);
        white = Renderer::getInstance()->getOrCreateWhiteTexProxy();
    });
    EXPECT_NE(white, nullptr);
    EXPECT_EQ(stored, white);
}

TEST_F(MeshGLTest, TheDiffuseTextureChoosesTheBlendSourceInBothDirections) {
    Texture2D* premultiplied = gameTexture(true);
    Texture2D* straight = gameTexture(false);
    struct Case {
        const char* what;
        GLenum materialSrc;
        bool keep;
        GLenum afterPremultiplied, afterStraight;
    };
    // GL_ZERO is the value the block is given before the textures are set, so finding it
    // afterwards means the rule did not touch the block. In the first case the source goes from
    // GL_ZERO to GL_ONE and then to GL_SRC_ALPHA.
    const Case cases[] = {
        {"source alpha follows the texture", GL_SRC_ALPHA, false, GL_ONE, GL_SRC_ALPHA},
        {"another source is left alone", GL_DST_COLOR, false, GL_ZERO, GL_ZERO},
        {"a kept blend function is left alone", GL_SRC_ALPHA, true, GL_ZERO, GL_ZERO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GLenum seen[2] = {}, destination = 0;
        onRenderThread([&] {
            MeshProxy twin(nullptr);
            MaterialParamData& params = twin.getMainHolder().material->params;
            params.blendSrc = c.materialSrc;
            params.blendFuncOmitPremultipliedAlpha = c.keep;
            StateBlock* block = twin.getStateBlock();
            block->setBlendFunc({GL_ZERO, GL_ZERO});
            twin.setTextureProxy(premultiplied->getProxy(), MeshProxy::kUsageDiffuse, true);
            seen[0] = block->blendFunc.src;
            // The same twin takes the second texture, which proves the way back: the block holds
            // GL_ONE by now, yet GL_SRC_ALPHA returns because the material's own source is still
            // there to decide from.
            twin.setTextureProxy(straight->getProxy(), MeshProxy::kUsageDiffuse, true);
            seen[1] = block->blendFunc.src;
            destination = block->blendFunc.dst;
            EXPECT_EQ(params.blendSrc, c.materialSrc) << "the material's own source is never rewritten";
        });
        EXPECT_EQ(seen[0], c.afterPremultiplied);
        EXPECT_EQ(seen[1], c.afterStraight);
        // The destination is checked only where the rule applies; in the other cases the block
        // keeps its GL_ZERO pair.
        if (c.afterStraight == GL_SRC_ALPHA) { EXPECT_EQ(destination, GLenum(GL_ONE_MINUS_SRC_ALPHA)); }
    }
}

TEST_F(MeshGLTest, AnEditDrawsTheNewIndicesEvenWhenTheNameIsNotTheIndexId) {
    Mesh* mesh = meshFrom(namedSubMeshes(), "node name", "body");
    ASSERT_EQ(mesh->getIndexCountSync(), 3);
    // The edit changes the vertex count from 4 to 5 and the index count from 3 to 9, so an answer
    // of 3 would mean that the old indices are still in use.
    const MeshData edit = meshOf(5, {9});
    mesh->editMeshData(edit.vertex, edit.vertexSizeInFloat, edit.subMeshIndices[0], edit.attribs, AABB());
    runFrameAndWait();
    EXPECT_EQ(mesh->getIndexCountSync(), 9) << "resolved by the index id, not the name";
    EXPECT_EQ(mesh->getMeshIndexData()->getId(), "body");
}

TEST_F(MeshGLTest, TheBoxFollowsTheSkinsRootBone) {
    Mesh* mesh = meshFrom(namedSubMeshes(), "node", "body");
    mesh->calculateAABB();
    const AABB plain = mesh->getAABB();
    // The box covers just the vertices that "body" uses, 0 to 2. Vertex 3 at (3, 6, 9) is in the
    // shared vertex data but must not widen it.
    EXPECT_EQ(plain, (AABB{{0, 0, 0}, {2, 4, 6}}));

    Bone3D* root = Bone3D::create("root");
    Bone3D* child = Bone3D::create("child");
    child->setParentBone(root);
    root->setWorldMat(Mat4::translation(10, 0, 0));
    child->setWorldMat(Mat4::translation(99, 0, 0));
    // The root is second in the list, so taking the first bone would give the wrong result. The
    // root moves the box by 10 - 1 = 9, turning x from 0..2 into 9..11, whereas the child would
    // move it by 99.
    MeshSkin* skin = MeshSkin::create({child, root}, {Mat4(), Mat4::translation(-1, 0, 0)});
    mesh->setSkin(skin, true);
    EXPECT_EQ(mesh->getAABB(), (AABB{{9, 0, 0}, {11, 4, 6}})) << "root world x the root's inverse bind pose";

    mesh->setSkin(MeshSkin::create({}, {}), true);
    EXPECT_EQ(mesh->getAABB(), plain) << "a skin without bones keeps the sub-mesh box";
}

TEST_F(MeshGLTest, TheScreenQuadDrawsATextureUpright) {
    // Rows in upload order: the first row is v = 0, the bottom of a frame-buffer texture.
    Texture2DProxy* texture = this->texture(2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255});
    Pixel bottomLeft, bottomRight, topLeft, topRight;
    int vertexSize = 0, indexCount = 0;
    std::vector<std::uint16_t> indices(6);
    onRenderThread([&] {
        MeshProxy quad(nullptr);
        // A failed ASSERT inside the lambda leaves only the lambda. The checks after it still run,
        // against the starting values of the variables above.
        ASSERT_TRUE(quad.initAsScreenQuad());
        vertexSize = quad.getVertexSizeInBytes();
        indexCount = quad.getIndexCount();
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quad.getIndexBuffer());
        // The read starts at the quad's own offset in the index buffer, and 12 bytes are its six
        // 16-bit indices.
        glGetBufferSubData(GL_ELEMENT_ARRAY_BUFFER, quad.getIndexOffset(), 12, indices.data());
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        GLProgram* program = GLProgram::createWithByteArrays(kTexturedVertex, kTexturedFragment);
        ASSERT_NE(program, nullptr);
        quad.setGLProgramState(GLProgramState::create(program));
        quad.setTextureProxy(texture, MeshProxy::kUsageDiffuse, true);
        // Only the colour buffer is cleared below, so depth testing is turned off to keep old
        // depth values from hiding the quad.
        quad.getStateBlock()->setDepthTest(false);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        quad.drawNow();
        auto at = [](int x, int y) {
            Pixel p;
            glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &p.r);
            return p;
        };
        // glReadPixels counts y from the bottom. Each sample lies a few pixels in from its corner,
        // well inside one quarter of the frame and near the centre of no texel boundary.
        bottomLeft = at(4, 4), bottomRight = at(kWidth - 4, 4);
        topLeft = at(4, kHeight - 4), topRight = at(kWidth - 4, kHeight - 4);
    });
    EXPECT_EQ(vertexSize, 20);
    EXPECT_EQ(indexCount, 6);
    // The two triangles share the edge between vertices 1 and 2, so four vertices are enough for
    // six indices.
    EXPECT_EQ(indices, (std::vector<std::uint16_t>{0, 1, 2, 2, 1, 3}));
    EXPECT_EQ(bottomLeft, (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(bottomRight, (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(topLeft, (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(topRight, (Pixel{255, 255, 255, 255}));
}

TEST_F(MeshGLTest, TheScreenQuadDrawsNothingWithoutATexture) {
    Pixel seen;
    onRenderThread([&] {
        MeshProxy quad(nullptr);
        ASSERT_TRUE(quad.initAsScreenQuad());
        // The program is set as in the test above, which leaves the texture as the missing input.
        // The centre pixel must then keep the clear colour.
        quad.setGLProgramState(GLProgramState::create(GLProgram::createWithByteArrays(kTexturedVertex, kTexturedFragment)));
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        quad.drawNow();
        glReadPixels(kWidth / 2, kHeight / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &seen.r);
    });
    EXPECT_EQ(seen, (Pixel{0, 0, 0, 255}));
}

}  // namespace
}  // namespace engine::testing
