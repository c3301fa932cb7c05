// Queue assignment, sorting, the fixed list order with its GL state, and triangle batching by
// material id, run without a context (GL calls are logged, not made).
#include "engine/renderer/RenderQueues.h"
#include "tests/platform/SkipUnderSanitizer.h"

#include "engine/renderer/DirtyRefRT.h"
#include "engine/renderer/GroupCommand.h"
#include "tests/engine/renderer/QueueTestCommands.h"
#include "tests/engine/renderer/StubbedGLTest.h"
#include "tests/platform/CrashingChild.h"
#include "tests/platform/TempFolder.h"

#include <csignal>

namespace engine {
namespace {

using testing::executionLog;
using testing::glCalls;
using testing::RecordingCommand;
using testing::TestTriangles;

// The queues and the execution log are process-wide singletons, so both are emptied before each
// test. Otherwise commands or log entries left by one test would show up in the expectations of
// the next.
class RenderQueueTest : public testing::StubbedGLTest {
protected:
    void SetUp() override {
        StubbedGLTest::SetUp();
        queues().clean();
        executionLog().clear();
    }
    static RenderQueues& queues() { return *RenderQueues::getInstance(); }
    // The drawElements calls of the log as (index count, byte offset).
    static std::vector<std::pair<int, int>> draws() {
        // Works on the logged text: sscanf returns 4 when the call name and all four numbers
        // match, so uploads and state changes drop out. For example "drawElements(4,6,5123,12)"
        // becomes (6, 12).
        std::vector<std::pair<int, int>> result;
        for (const std::string& call : glCalls().calls) {
            int mode = 0, count = 0, type = 0;
            long long offset = 0;
            if (std::sscanf(call.c_str(), "drawElements(%d,%d,%d,%lld)", &mode, &count, &type, &offset) == 4)
                result.emplace_back(count, static_cast<int>(offset));
        }
        return result;
    }
};

TEST_F(RenderQueueTest, OnlyNeighboursWithOneMaterialIdShareABatch) {
    struct Case {
        std::vector<std::uint32_t> ids;
        std::vector<bool> skipBatching;
        std::vector<std::pair<int, int>> expectedDraws;
        std::vector<std::string> materialsUsed;
    };
    // Each command has 6 two-byte indices, so commands start at byte 0, 12 and 24. With ids 1, 2,
    // 1 the last command does not rejoin the first, because sorting goes by Z and not by material.
    // The material used is that of the last command in a batch: ids 5, 5 give one draw of 12
    // indices and log "c1".
    const Case cases[] = {
        {{1, 2, 1}, {false, false, false}, {{6, 0}, {6, 12}, {6, 24}}, {"c0", "c1", "c2"}},
        {{5, 5}, {false, false}, {{12, 0}}, {"c1"}},
        {{5, 5, 7}, {false, false, false}, {{12, 0}, {6, 24}}, {"c1", "c2"}},
        // A command that skips batching stands alone; a batchable id 0 right after it joins it.
        {{9, 9, 0}, {false, true, false}, {{6, 0}, {12, 12}}, {"c0", "c2"}},
        {{9, 9}, {true, true}, {{6, 0}, {6, 12}}, {"c0", "c1"}},
    };
    for (const Case& c : cases) {
        // The queues are given raw pointers, so the commands must live until render returns.
        // Holding them by unique_ptr keeps their addresses fixed while the vector grows.
        std::vector<std::unique_ptr<TestTriangles>> commands;
        for (std::size_t i = 0; i < c.ids.size(); ++i) {
            commands.push_back(std::make_unique<TestTriangles>("c" + std::to_string(i), c.ids[i]));
            commands.back()->setSkipBatching(c.skipBatching[i]);
            queues().addCommand(commands.back().get());
        }
        // Cleared after queuing, so the draw and upload counts below cover this case's render and
        // nothing from the case before.
        glCalls().clear();
        executionLog().clear();
        queues().render(false);
        EXPECT_EQ(draws(), c.expectedDraws) << "case starting with id " << c.ids[0];
        EXPECT_EQ(executionLog(), c.materialsUsed);
        EXPECT_EQ(glCalls().count("bufferData"), 2) << "one upload per array per flush";
    }
}

TEST_F(RenderQueueTest, AFlushHappensOnlyWhenTheVertexArrayWouldOverflow) {
    // The vertex array holds 32768 vertices. 32760 + 8 fills it exactly and needs no early flush;
    // 32760 + 9 = 32769 does not fit, so the big command is drawn first. Both commands have
    // material id 1, which rules out a material change as the cause of the flush.
    for (int extra : {8, 9}) {
        TestTriangles big("big", 1, 32760, 3);
        TestTriangles small("small", 1, extra, 3);
        glCalls().clear();
        queues().processRenderCommand(&big);
        queues().processRenderCommand(&small);
        // Checked before endBatch, so a draw seen here can come only from the overflow. endBatch
        // then draws what is still queued, and as the log is not cleared in between, the totals
        // become 1 and 2.
        EXPECT_EQ(draws().size(), extra == 8 ? 0u : 1u) << extra << " more vertices";
        queues().endBatch();
        EXPECT_EQ(draws().size(), extra == 8 ? 1u : 2u);
    }
}

TEST_F(RenderQueueTest, CommandsTooLargeForTheArraysAreRefusedAndTheOthersDrawn) {
    // One vertex more than the array holds, with a harmless index count. The next command is the
    // reverse: 4 vertices and 49155 indices, a whole number of triangles, so its size alone is the
    // reason for refusal.
    TestTriangles tooManyVertices("v", 1, 32769, 3);
    TestTriangles tooManyIndices("i", 1, 4, 49155);
    TestTriangles fine("fine", 2);
    for (TrianglesCommand* command : {static_cast<TrianglesCommand*>(&tooManyVertices),
                                      static_cast<TrianglesCommand*>(&tooManyIndices), static_cast<TrianglesCommand*>(&fine)})
        queues().addCommand(command);
    queues().render(false);
    // Offset 0 shows that the refused commands left nothing in the index array ahead of the one
    // that is drawn.
    EXPECT_EQ(draws(), (std::vector<std::pair<int, int>>{{6, 0}}));
    EXPECT_EQ(executionLog(), (std::vector<std::string>{"fine"}));
}

TEST_F(RenderQueueTest, IndicesOutsideTheCommandsOwnVerticesAreNeverDrawn) {
    // All three share material id 1 and the broken one sits in the middle, so the test also shows
    // that a rejected command does not split the batch around it. Valid indices for four vertices
    // are 0 to 3.
    TestTriangles first("first", 1);
    TestTriangles broken("broken", 1);
    broken.indices()[4] = 4;  // one past its four vertices
    TestTriangles last("last", 1);
    for (TestTriangles* command : {&first, &broken, &last}) queues().addCommand(command);
    queues().render(false);
    // The two sound commands still form one batch; the broken one's vertices were not kept.
    EXPECT_EQ(draws(), (std::vector<std::pair<int, int>>{{12, 0}}));
    EXPECT_EQ(queues().getBatcher().getFilledVertexCount(), 0);
}

TEST_F(RenderQueueTest, NoQueuedTrianglesMeansNoGLCall) {
    // Calls the flush directly with nothing queued. The whole log must be empty, so not even a
    // buffer upload or a state change may happen.
    queues().drawBatchedTriangles();
    EXPECT_TRUE(glCalls().calls.empty());
}

// The commands are added in a different order from the expected one. Flag 0x10 selects the 3D
// lists and 0x20 the overlay list; these all have Z 0, so the flags and not Z decide their place.
TEST_F(RenderQueueTest, ListsAreDrawnInTheirFixedOrder) {
    RecordingCommand positive("z+2", 2);
    RecordingCommand zero("z0", 0);
    RecordingCommand overlay("overlay", 0, 0x20);
    RecordingCommand transparent3D("3d-transparent", 0, 0x10, true);
    RecordingCommand opaque3D("3d-opaque", 0, 0x10, false);
    RecordingCommand negative("z-1", -1);
    for (RecordingCommand* command : {&positive, &zero, &overlay, &transparent3D, &opaque3D, &negative})
        queues().addCommand(command);
    queues().render(false);
    EXPECT_EQ(executionLog(),
              (std::vector<std::string>{"z-1", "3d-opaque", "3d-transparent", "z0", "overlay", "z+2"}));
}

// Ties show the stable lists: n1 and n2 share Z -3, a and b share Z 1, o1 and o2 share depth 3,
// and each pair keeps its arrival order. z2 is added before z1, so sorting by name would fail.
// Transparent 3D and overlay commands go from larger depth to smaller, so o3 with 7 precedes o1
// and o2.
TEST_F(RenderQueueTest, SortingKeepsArrivalOrderWhereTheListsAskForIt) {
    RecordingCommand a("a", 1), b("b", 1), c("c", 0.5f);
    RecordingCommand n1("n1", -3), n2("n2", -3), n3("n3", -5);
    RecordingCommand z1("z1", 0), z2("z2", 0);
    RecordingCommand near("near", 0, 0x10, false, 1), far("far", 0, 0x10, false, 9);
    // 0x80000000 must compare as unsigned. Read as a signed number it would be negative, and t-far
    // would be drawn after t-near instead of before it.
    RecordingCommand tNear("t-near", 0, 0x10, true, 2), tFar("t-far", 0, 0x10, true, 0x80000000u);
    RecordingCommand o1("o1", 0, 0x20, true, 3), o2("o2", 0, 0x20, true, 3), o3("o3", 0, 0x20, true, 7);
    for (RecordingCommand* command : {&a, &b, &c, &n1, &n2, &n3, &z2, &z1, &near, &far, &tNear, &tFar, &o1, &o2, &o3})
        queues().addCommand(command);
    queues().render(false);
    EXPECT_EQ(executionLog(), (std::vector<std::string>{"n3", "n1", "n2", "near", "far",
                                                        "t-far", "t-near", "z2", "z1", "o3", "o1", "o2", "c", "a",
                                                        "b"}));
}

TEST_F(RenderQueueTest, EachListDrawsWithItsOwnGLState) {
    struct Seen {
        bool blend, depthTest, depthWrite;
        GLenum depthFunc;
    };
    // Static so that the probe can use it without a capture. It outlives the test body, hence the
    // clear before use when the test is repeated in one process.
    static std::vector<Seen> seen;
    seen.clear();
    auto probe = [](const char*) {
        const StateBlock& gl = *StateBlock::_glState;
        seen.push_back({gl.blend, gl.depthTest, gl.depthWrite, gl.depthFunction});
    };
    CustomCommand opaque, transparent, overlay, flat;
    opaque.init(0, dmath::Mat4::identity(), 0x10);
    opaque.setTransparent(false);
    transparent.init(0, dmath::Mat4::identity(), 0x10);
    overlay.init(0, dmath::Mat4::identity(), 0x20);
    flat.init(0);
    // flat is added before overlay, and the fixed list order gives the same sequence, so seen[0]
    // to seen[3] are opaque, transparent, flat and overlay.
    for (CustomCommand* command : {&opaque, &transparent, &flat, &overlay}) {
        command->func = [probe] { probe(""); };
        queues().addCommand(command);
    }
    // GL_LEQUAL differs from the GL_LESS that the opaque 3D list draws with, so finding it again
    // in seen[2] proves a restore and not just an unchanged value. Both the default and the
    // current block are set so that they agree before drawing.
    StateBlock::_defaultState->depthFunction = GL_LEQUAL;
    StateBlock::_glState->depthFunction = GL_LEQUAL;
    queues().render(false);
    // An assertion that ends the test, because the checks below index four entries.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ((std::vector<bool>{seen[0].blend, seen[0].depthTest, seen[0].depthWrite}),
              (std::vector<bool>{false, true, true}));
    EXPECT_EQ(seen[0].depthFunc, static_cast<GLenum>(GL_LESS));
    EXPECT_EQ((std::vector<bool>{seen[1].blend, seen[1].depthTest, seen[1].depthWrite}),
              (std::vector<bool>{true, true, false}));
    // After the 3D lists the remembered depth function is back.
    EXPECT_EQ(seen[2].depthFunc, static_cast<GLenum>(GL_LEQUAL));
    EXPECT_EQ((std::vector<bool>{seen[2].blend, seen[2].depthTest}), (std::vector<bool>{true, false}));
    EXPECT_EQ((std::vector<bool>{seen[3].blend, seen[3].depthTest, seen[3].depthWrite}),
              (std::vector<bool>{true, false, false}));
    EXPECT_EQ(StateBlock::_defaultState->depthFunction, static_cast<GLenum>(GL_LEQUAL));
}

// Blending is off when the state is saved, yet the restore turns it on in the current block, while
// the default block gets back the saved false. Code that runs after a queue therefore cannot
// expect the current blend flag it had before.
TEST_F(RenderQueueTest, RestoringAQueueLeavesBlendingOnButTheDefaultBlockAsSaved) {
    setGLBlend(false);
    RenderQueue queue;
    queue.saveRenderState();
    queue.restoreRenderState();
    EXPECT_TRUE(StateBlock::_glState->blend);
    EXPECT_FALSE(StateBlock::_defaultState->blend);
}

// Between pushGroup and popGroup, added commands go to the group's own queue. The group has Z 0
// and so falls between -1 and 1. Its contents are sorted among themselves: inside-1 with Z -7
// still comes after "before" with Z -1.
TEST_F(RenderQueueTest, AGroupDrawsItsQueueInPlace) {
    RecordingCommand before("before", -1), after("after", 1), inside2("inside-2", 3), inside1("inside-1", -7);
    GroupCommand group;
    group.init(0);
    queues().addCommand(&before);
    queues().addCommand(&group);
    queues().pushGroup(group.getRenderQueueID());
    queues().addCommand(&inside2);
    queues().addCommand(&inside1);
    queues().popGroup();
    queues().addCommand(&after);
    queues().render(false);
    EXPECT_EQ(executionLog(), (std::vector<std::string>{"before", "inside-1", "inside-2", "after"}));
    EXPECT_GT(group.getRenderQueueID(), 0);
}

TEST_F(RenderQueueTest, GroupIdsAreRecycledAndTheMainQueueStaysAtTheBottom) {
    int firstId;
    {
        // The scope ends the group's life, which frees its queue id. The next group to be
        // initialised must receive that same id.
        GroupCommand group;
        group.init(0);
        firstId = group.getRenderQueueID();
    }
    GroupCommand again;
    again.init(0);
    EXPECT_EQ(again.getRenderQueueID(), firstId);
    // No group was pushed, so both pops meet a stack holding just the main queue, id 0, which must
    // stay.
    queues().popGroup();
    queues().popGroup();
    EXPECT_EQ(queues().getCurrentQueueId(), 0);
    EXPECT_EQ(queues().getGroupStackSize(), 1u);
}

TEST_F(RenderQueueTest, CleanDeletesTemporaryCommandsAndReleasesTheirOwners) {
    struct Owner : RefProxy {};
    auto* owner = new Owner();
    // This extra reference is the one given up during render, which leaves a count of 1 for the
    // release at the end. The temporary command is deleted in the same clean-up, so it must come
    // from new and must not be touched after render.
    owner->retain();
    auto* temp = new RecordingCommand("temp", 0);
    queues().addCommand(temp);
    queues().addTempCommand(temp, owner);
    struct Flag : DirtyRefRT {};
    auto* flag = new Flag();
    queues().addFrameDirtyRef(flag);
    queues().render(false);
    EXPECT_EQ(executionLog(), (std::vector<std::string>{"temp"}));
    EXPECT_EQ(owner->getReferenceCount(), 1);
    EXPECT_FALSE(flag->isDirty());
    EXPECT_EQ(flag->getReferenceCount(), 1);
    owner->release();
    flag->release();
}

// Dumps the batching state from inside a batch's material, as the crash report does.
class DumpingTriangles : public TestTriangles {
public:
    using TestTriangles::TestTriangles;
    void useMaterial() const override { RenderQueues::getInstance()->dumpBatchState(dump); }
    // Mutable because useMaterial is const, yet has to store the text for the test to read after
    // render.
    mutable std::string dump;
};

// Both commands have material id 4 and form one batch of 4 + 3 = 7 vertices and 6 + 3 = 9 indices.
// The second command's indices 0,1,2 are shifted by the 4 vertices before it and appear as 4,5,6.
// The dumping command must be the last of the batch, as the last one's material is used; at that
// moment no batch has been drawn yet, hence the 0.
TEST_F(RenderQueueTest, TheBatchDumpShowsFilledDataAndTheBatchesDrawnSoFar) {
    TestTriangles first("first", 4);
    DumpingTriangles second("second", 4, 3, 3);
    queues().addCommand(&first);
    queues().addCommand(&second);
    queues().render(false);
    const std::string& dump = second.dump;
    // rfind with position 0 tests for a prefix: it gives 0 only if the dump begins with this text.
    EXPECT_EQ(dump.rfind("Renderer filledVertexNum:7 filledVertexData:\n(0.00, 0.00, 0.00)(0.00, 0.00)-", 0), 0u);
    EXPECT_NE(dump.find("Renderer filledIndexNum:9 filledIndexData:\n(0,1,2)-(0,1,2)-(4,5,6)-\n"), std::string::npos);
    EXPECT_NE(dump.find("queuedTriangleCommands TotalNum:2 currentDrawBatches:0:\n"), std::string::npos);
    EXPECT_NE(dump.find("batch:0 indexToDraw:9 offset:0 texture:not found;\n-->triCommand:0 indexCount:6;\n"
                        "-->triCommand:1 indexCount:3;\n"),
              std::string::npos)
        << dump;
}

// A fault inside a batch's draw reports the batching state in the crash dump.
class FaultingTriangles : public TestTriangles {
public:
    using TestTriangles::TestTriangles;
    void useMaterial() const override { platform::crashForTest(); }
};

TEST_F(RenderQueueTest, AFaultWhileDrawingBatchesReportsTheBatchState) {
    SKIP_DELIBERATE_CRASH_UNDER_SANITIZER();
    platform::test::TempFolder folder;
    // The lambda faults in the child process, so nothing it changes can be checked here. The
    // signal and the dump text in the result carry the evidence back.
    auto result = platform::test::runCrashingChild(folder.path(), [&] {
        TestTriangles first("first", 4);
        FaultingTriangles second("second", 4, 3, 3);
        queues().addCommand(&first);
        queues().addCommand(&second);
        queues().render(false);
    });
    EXPECT_EQ(result.signal, SIGSEGV);
    EXPECT_NE(result.dump.find("Engine Crash-->isDrawingBatchedTriangles!\nRenderer filledVertexNum:7 filledVertexData:\n"
                               "(0.00, 0.00, 0.00)(0.00, 0.00)-"),
              std::string::npos)
        << result.dump;
    EXPECT_NE(result.dump.find("queuedTriangleCommands TotalNum:2 currentDrawBatches:0:\nbatch:0 indexToDraw:9 offset:0"),
              std::string::npos)
        << result.dump;
}

// Value 2 puts reverse subtraction on colour and plain addition on alpha, then returns both to
// addition; value 0 adds no bracket. Both commands have material id 1 and would otherwise share
// one draw of 12 indices.
TEST_F(RenderQueueTest, BlendEquationBracketsSurroundTheirCommand) {
    TestTriangles command("command", 1);
    queues().addCommandWithBlendEquation(&command, nullptr, 2);
    TestTriangles plain("plain", 1);
    queues().addCommandWithBlendEquation(&plain, nullptr, 0);
    queues().render(false);
    std::vector<std::string> equations;
    // Keeps just the equation changes and the draws, so the comparison is about their order
    // relative to each other.
    for (const std::string& call : glCalls().calls)
        if (call.rfind("blendEquationSeparate", 0) == 0 || call.rfind("drawElements", 0) == 0) equations.push_back(call);
    EXPECT_EQ(equations, (std::vector<std::string>{"blendEquationSeparate(" + std::to_string(GL_FUNC_REVERSE_SUBTRACT) +
                                                       "," + std::to_string(GL_FUNC_ADD) + ")",
                                                   "drawElements(4,6,5123,0)",
                                                   "blendEquationSeparate(" + std::to_string(GL_FUNC_ADD) + "," +
                                                       std::to_string(GL_FUNC_ADD) + ")",
                                                   "drawElements(4,6,5123,0)"}))
        << "the end bracket closes the batch, so the next command starts a new upload";
}

TEST_F(RenderQueueTest, DepthTestingFor2DListsFollowsSetDepthTest) {
    // Static so that the captureless lambda can write to them. The starting values are the
    // opposite of the first expectations, so a probe that never ran would fail the test.
    static bool depthTest = false, depthWrite = true;
    CustomCommand probe;
    probe.init(0);
    probe.func = [] {
        depthTest = StateBlock::_glState->depthTest;
        depthWrite = StateBlock::_glState->depthWrite;
    };
    queues().setDepthTest(true, false);
    queues().addCommand(&probe);
    queues().render(false);
    EXPECT_TRUE(depthTest);
    EXPECT_FALSE(depthWrite);
    queues().setDepthTest(false, true);
    queues().addCommand(&probe);
    queues().render(false);
    EXPECT_FALSE(depthTest);
    EXPECT_FALSE(depthWrite) << "depth writes stay off while 2D depth testing is off";
}

class TestMesh : public MeshBatchCommand {
public:
    explicit TestMesh(std::uint32_t id) : id_(id) {}
    std::uint32_t getMaterialID() const override { return id_; }
    void preBatchDraw() override { executionLog().push_back("pre" + std::to_string(id_)); }
    void batchDraw() override { executionLog().push_back("draw" + std::to_string(id_)); }
    // The restore argument is recorded as a trailing "+". The expected logs have none, so they
    // also check that it is false.
    void postBatchDraw(bool restore) override {
        executionLog().push_back("post" + std::to_string(id_) + (restore ? "+" : ""));
    }
    void execute() override { executionLog().push_back("execute" + std::to_string(id_)); }

private:
    std::uint32_t id_;
};

// b has a's id, so it adds a draw without a new set-up. c has another id, which closes the run
// with post3 and opens its own. d has c's id but skips batching, so c's run is closed first and d
// goes through execute, with no pre or post call.
TEST_F(RenderQueueTest, MeshesOfOneMaterialShareTheirStateSetUp) {
    TestMesh a(3), b(3), c(4), d(4);
    d.setSkipBatching(true);
    for (TestMesh* mesh : {&a, &b, &c, &d}) queues().processRenderCommand(mesh);
    queues().endBatch();
    EXPECT_EQ(executionLog(), (std::vector<std::string>{"pre3", "draw3", "draw3", "post3", "pre4", "draw4", "post4",
                                                        "execute4"}));
}

}  // namespace
}  // namespace engine
