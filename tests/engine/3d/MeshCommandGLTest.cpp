// Mesh commands drawn on the render thread of the shared GL window: the three draw paths, runs
// of equal material ids, wireframe and instanced draws, and the cached attribute bindings.
#include <gtest/gtest.h>
#include <xxhash.h>

#include <cstring>
#include <string>

#include "engine/3d/MeshCommand.h"
#include "engine/3d/MeshVertexData.h"
#include "engine/3d/Pass.h"
#include "engine/3d/VertexAttribBinding.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/IndexBuffer.h"
#include "engine/renderer/RenderQueues.h"
#include "engine/renderer/VertexBuffer.h"
#include "tests/engine/renderer/CountingGL.h"
#include "tests/engine/renderer/RenderGroupTestSupport.h"
#include "tests/support/GLTestFixture.h"

namespace engine::testing {
namespace {

// Positions go to clip space untransformed, so a quad's x and y are window coordinates from -1 to
// 1. The colour attribute is deliberately not declared: the bindings have to step over its bytes.
constexpr const char* kVertex =
    "attribute vec3 a_position;\nattribute vec2 a_texCoord;\nvarying vec2 v_uv;\n"
    "void main() { v_uv = a_texCoord; gl_Position = vec4(a_position, 1.0); }\n";
constexpr const char* kColourFragment =
    "uniform vec4 u_color;\nvarying vec2 v_uv;\nvoid main() { gl_FragColor = u_color; }\n";
constexpr const char* kUVFragment = "varying vec2 v_uv;\nvoid main() { gl_FragColor = vec4(v_uv, 0.0, 1.0); }\n";
constexpr const char* kPaletteFragment =
    "uniform vec4 u_color;\nuniform vec4 u_matrixPalette[2];\n"
    "void main() { gl_FragColor = u_color + u_matrixPalette[1]; }\n";

// Quads side by side across the window (quad q covers columns [16q, 16q + 16) of 64), each
// vertex: position, a colour the programs never read (9s) and uv (0.25, 0.75).
MeshData quadsMesh(int quads) {
    MeshData mesh;
    // The sizes 12 + 16 + 8 make a 36-byte vertex with the texture coordinate at byte 28.
    // withQuadPointers repeats 36 and 28 by hand, so a change of layout has to be made in both
    // places.
    mesh.attribs = {{3, kGLFloat, kAttribPosition, 12}, {4, kGLFloat, kAttribColor, 16}, {2, kGLFloat, kAttribTexCoord, 8}};
    std::vector<std::uint16_t> indices;
    for (int q = 0; q < quads; ++q) {
        // The window is 2 units wide in clip space, so 0.5 is a quarter of its 64 columns. Quad 1
        // runs from -0.5 to 0, which is columns 16 to 31.
        const float left = -1.0f + 0.5f * float(q), right = left + 0.5f;
        for (const auto& [x, y] : {std::pair{left, -1.0f}, {right, -1.0f}, {left, 1.0f}, {right, 1.0f}})
            mesh.vertex.insert(mesh.vertex.end(), {x, y, 0, 9, 9, 9, 9, 0.25f, 0.75f});
        // Four vertices per quad: quad 1 has base 4 and the triangles 4, 5, 6 and 5, 7, 6.
        const auto base = static_cast<std::uint16_t>(4 * q);
        indices.insert(indices.end(), {base, std::uint16_t(base + 1), std::uint16_t(base + 2), std::uint16_t(base + 1),
                                       std::uint16_t(base + 3), std::uint16_t(base + 2)});
    }
    // The quads share one sub-mesh, so a draw picks its quad by an offset into the index buffer,
    // not by another index object.
    mesh.subMeshIndices = {indices};
    return mesh;
}

// The channels are ints so that the stream operator prints numbers; 8-bit values would be printed
// as characters.
struct Rgba {
    int r, g, b, a;
    bool operator==(const Rgba&) const = default;
};
// googletest finds this operator through the namespace of Rgba and uses it to show both colours
// when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Rgba& c) {
    return out << '(' << c.r << ',' << c.g << ',' << c.b << ',' << c.a << ')';
}

// Render thread.
Rgba pixelAt(int x, int y) {
    std::uint8_t p[4] = {};
    // GL counts rows from the bottom of the window. The quads span its full height, so the row a
    // test picks matters less than the column.
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2], p[3]};
}

// Helpers for tests that build render-side objects directly on the render thread. Whatever goes
// through hold() or quads() lives until TearDown, so a command can keep plain pointers to it for
// the length of a test.
class MeshCommandGLTest : public GLTestFixture {
protected:
    void TearDown() override {
        // The references are dropped on the render thread, where the objects were made, and before
        // the base fixture's teardown.
        onRenderThread([this] {
            for (RefProxy* object : held_) object->release();
            held_.clear();
        });
        GLTestFixture::TearDown();
    }
    // Render thread: kept until the test ends.
    template <class T>
    T* hold(T* object) {
        // Takes a reference of the test's own, which TearDown gives back. An object passed in
        // twice is listed twice and released twice, so the count stays balanced.
        object->retain();
        held_.push_back(object);
        return object;
    }
    GLProgramState* programState(const char* fragment) {
        // A program that cannot be built is recorded as a test failure and gives a null state.
        GLProgram* program = GLProgram::createWithByteArrays(kVertex, fragment);
        EXPECT_NE(program, nullptr);
        return program ? hold(GLProgramState::create(program)) : nullptr;
    }
    MeshVertexDataProxy* quads(int count) {
        auto* twin = new MeshVertexDataProxy();
        // The object comes from `new` and already carries the creator's reference, so it goes
        // straight into the list; hold() would add a second one that TearDown does not release.
        held_.push_back(twin);
        // The twin is filled directly on this thread, so its buffers exist at once and no frame
        // has to run first.
        EXPECT_TRUE(twin->initOnRenderThread(quadsMesh(count)));
        return twin;
    }
    // The attribute pointers a mesh twin gives a program state of its own.
    static GLProgramState* withQuadPointers(GLProgramState* state) {
        // These pointers stand in for a VertexAttribBinding in commands that draw with a bare
        // program state and no pass. Stride 36 and offset 28 follow the vertex layout of
        // quadsMesh.
        state->setVertexAttribPointer(GLProgram::ATTRIBUTE_NAME_POSITION, 3, GL_FLOAT, GL_FALSE, 36, nullptr);
        state->setVertexAttribPointer(GLProgram::ATTRIBUTE_NAME_TEX_COORD, 2, GL_FLOAT, GL_FALSE, 36,
                                      reinterpret_cast<const void*>(28));
        return state;
    }
    // A quad has six 16-bit indices, so quad q starts at byte 12 * q. For example, quad 1 alone is
    // 6 indices from byte 12, and quads 0 to 3 are 24 indices from byte 0.
    static MeshDrawRange rangeOf(MeshIndexDataProxy* index, int quad = 0, int quadCount = 1) {
        return {index->getVertexBuffer()->getVBO(), index->getIndexBuffer()->getVBO(), GL_TRIANGLES, GL_UNSIGNED_SHORT,
                6 * quadCount, std::intptr_t(12 * quad)};
    }
    static void clear() {
        // The tests share one GL window, so state left by earlier draws is put back before the
        // settings below are applied.
        StateBlock::restoreDefaultState();
        setGLDepthTest(false);
        applyGLDepthWrite(true);  // so the clear reaches the depth buffer
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    // One owned reference per entry, added and released on the render thread.
    std::vector<RefProxy*> held_;
};

// The expected id is XXH32 with seed 0 over seven 32-bit words, 28 bytes in all. The rows change
// the program, the stencil flag and the texture in turn, and each change has to give another id.
TEST_F(MeshCommandGLTest, MaterialIdsHashTheSevenWordsInOrder) {
    onRenderThread([this] {
        GLProgramState* state = programState(kColourFragment);
        const auto programId = static_cast<std::uint32_t>(state->getGLProgram()->getID());
        const struct {
            GLuint texture;
            GLProgramState* state;
            std::uint32_t programWord;
            std::uint8_t stencil;
        } cases[] = {{7, state, programId, 0}, {7, nullptr, 0, 0}, {7, state, programId, 3}, {0, state, programId, 3}};
        std::vector<std::uint32_t> ids;
        for (const auto& c : cases) {
            MeshCommand command;
            // The stencil flag is part of the hash, so it has to be set before genMaterialID runs.
            command.setStencilBufferFlag(c.stencil);
            command.genMaterialID(c.texture, c.state, 11, 12, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            // The one-byte stencil flag is widened to a full word, and a null program state counts
            // as program word 0.
            const std::uint32_t words[7] = {c.texture, c.programWord, 11, 12, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, c.stencil};
            EXPECT_EQ(command.getMaterialID(), XXH32(words, sizeof words, 0));  // little-endian host
            ids.push_back(command.getMaterialID());
        }
        EXPECT_NE(ids[0], ids[1]);
        EXPECT_NE(ids[0], ids[2]) << "the stencil flag is the seventh word";
        EXPECT_NE(ids[2], ids[3]);
    });
}

TEST_F(MeshCommandGLTest, APassDrawsThroughItsCachedBindingAndSkippedAttributesKeepTheirBytes) {
    Rgba colour{}, uv{};
    std::size_t cachedBefore = 0, cachedAfter = 0;
    bool shared = false, refused = false;
    onRenderThread([&] {
        // The cache may already hold bindings from elsewhere, so the test compares the growth and
        // not the total.
        cachedBefore = VertexAttribBinding::getCachedCount();
        MeshIndexDataProxy* index = quads(4)->getMeshIndexDataByIndex(0);
        GLProgramState* uvState = programState(kUVFragment);
        GLProgramState* colourState = programState(kColourFragment);
        VertexAttribBinding* binding = hold(VertexAttribBinding::create(index, uvState));
        // Asking again with the same pair returns the same object, while another program state
        // gives a second one. That makes two new entries, and the later create() for the colour
        // state finds the second of them again.
        shared = VertexAttribBinding::create(index, uvState) == binding &&
                 VertexAttribBinding::create(index, colourState) != binding;
        refused = VertexAttribBinding::create(index, nullptr) == nullptr;
        cachedAfter = VertexAttribBinding::getCachedCount();

        Pass* pass = hold(Pass::createWithGLProgramState(nullptr, uvState));
        pass->setVertexAttribBinding(binding);
        clear();
        MeshCommand command;
        // This draw covers the four quads, so the whole window first takes the uv colour.
        command.init(0, pass, rangeOf(index, 0, 4), dmath::Mat4(), 0);
        command.execute();
        // 0.25 * 255 = 63.75 rounds to 64 and 0.75 * 255 = 191.25 to 191. Had the binding not
        // skipped the colour, the 9s would have been read as uv and clamped to 255.
        uv = pixelAt(8, 24);

        Pass* tinted = hold(Pass::createWithGLProgramState(nullptr, colourState));
        tinted->setVertexAttribBinding(VertexAttribBinding::create(index, colourState));
        // The same command is set up again with another pass and draws quad 1 over the first
        // result. Column 24 is the middle of that quad, and 0.5 * 255 = 127.5 is expected as 128.
        command.init(0, tinted, rangeOf(index, 1), dmath::Mat4(), 0);
        command.setDisplayColor({1, 0.5f, 0, 1});
        command.execute();
        colour = pixelAt(24, 24);
    });
    EXPECT_TRUE(shared) << "one binding per (index data, program state)";
    EXPECT_TRUE(refused);
    EXPECT_EQ(cachedAfter - cachedBefore, 2u) << "a refused binding is not cached";
    EXPECT_EQ(uv, (Rgba{64, 191, 0, 255})) << "uv read 28 bytes in, past the colour the program skips";
    EXPECT_EQ(colour, (Rgba{255, 128, 0, 255}));
}

// Commands with equal material ids in a row share one set-up, yet each still issues its own draw
// with its own colour. Ids 42, 42, 42 give one vertex buffer bind; 42, 7, 7 give two, because the
// change to 7 ends the first run.
TEST_F(MeshCommandGLTest, ARunOfEqualMaterialIdsSharesTheFirstCommandsSetUp) {
    struct Case {
        const char* what;
        std::uint32_t ids[3];
        int setUps;
    };
    const Case cases[] = {{"one run", {42, 42, 42}, 1}, {"a new id starts a run", {42, 7, 7}, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rgba seen[3] = {};
        int setUps = 0, draws = 0;
        onRenderThread([&] {
            MeshIndexDataProxy* index = quads(3)->getMeshIndexDataByIndex(0);
            // These commands have neither a pass nor a binding, so the attribute pointers have to
            // come from the program state.
            GLProgramState* state = withQuadPointers(programState(kColourFragment));
            clear();
            MeshCommand commands[3];
            const dmath::Vec4 colours[3] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
            RenderQueues* queues = RenderQueues::getInstance();
            // The buffer's name and the closing bracket are part of the text, so binds of other
            // buffers, even one whose name starts with the same digits, are not counted.
            const std::string vertexBind = "bindBuffer(34962," + std::to_string(index->getVertexBuffer()->getVBO()) + ")";
            {
                // The counter lives in its own scope: the counts are taken inside it and the
                // pixels are read after it has ended.
                CountingGL counting(true);
                for (int i = 0; i < 3; ++i) {
                    commands[i].init(0, 0, state, nullptr, rangeOf(index, i), dmath::Mat4(), 0);
                    // Set after init() so that the id of the table, not one derived from the
                    // state, decides where a run ends.
                    commands[i].setMaterialID(c.ids[i]);
                    commands[i].setDisplayColor(colours[i]);
                    queues->processRenderCommand(&commands[i]);
                }
                // No later command follows to end the last run, so it is ended here before the
                // calls are counted.
                queues->endBatch();
                setUps = glCalls().countPrefix(vertexBind);
                draws = glCalls().count("drawElements");
            }
            // Columns 8, 24 and 40 are the middles of quads 0, 1 and 2.
            for (int i = 0; i < 3; ++i) seen[i] = pixelAt(8 + 16 * i, 24);
        });
        EXPECT_EQ(seen[0], (Rgba{255, 0, 0, 255}));
        EXPECT_EQ(seen[1], (Rgba{0, 255, 0, 255})) << "each command sends its own colour";
        EXPECT_EQ(seen[2], (Rgba{0, 0, 255, 255}));
        EXPECT_EQ(setUps, c.setUps) << "vertex buffer bound once per run";
        EXPECT_EQ(draws, 3);
    }
}

// Wireframe doubles the draws of a pass, so two passes with wireframe give 2 * 2 = 4. Instancing
// leaves the plain drawElements call only when the divisor is available too; without it the
// command falls back to one ordinary draw. The expected text carries rangeOf's values for quad 1:
// 6 indices from byte 12.
TEST_F(MeshCommandGLTest, WireframeInstancedAndMultiPassDrawCalls) {
    struct Case {
        const char* what;
        // `passes` is used as a flag in the loop: any value but 0 selects the material, which has
        // two passes.
        bool wireframe, instanced, divisor;
        int passes;
        int drawElements;
        const char* firstDraw;
    };
    const Case cases[] = {
        {"plain", false, false, false, 0, 1, "drawElements(4,6,5123,12)"},
        {"wireframe", true, false, false, 0, 2, "drawElements(4,6,5123,12)"},
        {"instanced without divisor", false, true, false, 0, 1, "drawElements(4,6,5123,12)"},
        {"instanced with divisor", false, true, true, 0, 0, nullptr},
        {"two-pass material", false, false, false, 2, 2, "drawElements(4,6,5123,12)"},
        {"two-pass material, wireframe", true, false, false, 2, 4, "drawElements(4,6,5123,12)"},
    };
    onRenderThread([&] {
        MeshIndexDataProxy* index = quads(2)->getMeshIndexDataByIndex(0);
        GLProgramState* state = programState(kColourFragment);
        Material* material = new Material();
        Technique* technique = new Technique();
        for (int i = 0; i < 2; ++i) technique->addPass(Pass::createWithGLProgramState(technique, state));
        for (int i = 0; i < 2; ++i)
            technique->getPassByIndex(i)->setVertexAttribBinding(VertexAttribBinding::create(index, state));
        material->setTechnique(technique);
        // Gives up the creator's reference; the material keeps the technique for the draws below
        // until it is released itself.
        technique->release();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            // A fresh command per row, so instancing and wireframe settings do not carry over to
            // the next one.
            MeshCommand command;
            if (c.passes)
                command.init(0, material, rangeOf(index, 1), dmath::Mat4(), 0);
            else
                command.init(0, 0, state, nullptr, rangeOf(index, 1), dmath::Mat4(), 0);
            command.setInstancing(0, 2, c.instanced, c.divisor);
            command.setWireframe(c.wireframe);
            CountingGL counting(true);
            command.execute();
            EXPECT_EQ(glCalls().count("drawElements"), c.drawElements);
            // The number of calls with exactly these arguments has to equal the number of all
            // drawElements calls, so the second wireframe draw and the second pass must cover the
            // same indices too.
            if (c.firstDraw) { EXPECT_EQ(glCalls().countPrefix(c.firstDraw), c.drawElements); }
        }
        material->release();
    });
}

// The pass looks its uniform locations up again whenever its program state changes: a missing
// uniform, or no state at all, gives -1. The second half checks what copyTo takes along and what
// it replaces.
TEST_F(MeshCommandGLTest, PassLocationsFollowTheProgramAndCopiesAreOverlayPassCommands) {
    onRenderThread([this] {
        Pass* pass = hold(Pass::createWithGLProgramState(nullptr, programState(kPaletteFragment)));
        EXPECT_GE(pass->getMatrixPaletteLocation(), 0);
        pass->setGLProgramState(programState(kColourFragment));
        EXPECT_EQ(pass->getMatrixPaletteLocation(), -1) << "no palette for a program without one";
        EXPECT_GE(pass->getColorLocation(), 0);
        pass->setGLProgramState(nullptr);
        EXPECT_EQ(pass->getColorLocation(), -1);

        MeshIndexDataProxy* index = quads(1)->getMeshIndexDataByIndex(0);
        MeshCommand source;
        source.init(0, 7, programState(kColourFragment), nullptr, rangeOf(index), dmath::Mat4(), 0);
        dmath::Vec4 palette[2] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
        // The size tells how many rows the palette pointer covers, and so how many a copy has to
        // take.
        source.setMatrixPaletteSize(2);
        source.setMatrixPalette(palette);
        MeshCommand copy;
        // Given a pass, the copy draws through it and drops the source's program state.
        source.copyTo(copy, true, pass);
        // Changed after the copy was made: a copy that merely kept the pointer would now show 50
        // instead of 5.
        palette[1].x = 50;
        EXPECT_EQ(copy.getPass(), pass);
        ASSERT_NE(copy.getMatrixPalette(), nullptr);
        EXPECT_EQ(copy.getMatrixPalette()[1].x, 5) << "the copy owns its rows";
        EXPECT_EQ(copy.getGLProgramState(), nullptr);
        EXPECT_TRUE(copy.is3D() && copy.isOverlay());
        EXPECT_EQ(copy.getRange().indexBuffer, index->getIndexBuffer()->getVBO());
        MeshCommand second;
        source.copyTo(second, false, nullptr);
        EXPECT_EQ(second.getPass(), nullptr) << "the source draws with no pass";
    });
}

}  // namespace
}  // namespace engine::testing
