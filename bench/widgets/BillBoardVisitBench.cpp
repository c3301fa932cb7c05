// 2,000 billboards facing a perspective camera in a running scene: the game thread's passes of
// one frame (visit and draw records) with one camera standing, one camera moving (every
// billboard turns to it) and two standing cameras sharing the flag (every billboard turns to
// each in its pass). The anchor: the turning itself written by hand, each billboard to each of
// the two cameras from kept transforms.
// Needs a display (xvfb-run -a).
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/support/HiddenDirector.h"
#include "engine/2d/Camera.h"
#include "engine/2d/Scene.h"
#include "engine/base/CommandBuffer.h"
#include "engine/base/Director.h"
#include "engine/renderer/Texture2D.h"
#include "widgets/BillBoard.h"

namespace engine {
namespace {

constexpr int kBoards = 2000;
constexpr std::uint16_t kFlag = 2;

Camera* perspectiveCamera(Vec3 at) {
    Camera* camera = Camera::createPerspective(60, 640.0f / 480.0f, 1, 5000);
    camera->setCameraFlag(kFlag);
    camera->setPosition3D(at);
    camera->lookAt({320, 240, -500});
    return camera;
}

struct BoardWorld {
    Director* director = nullptr;
    Scene* scene = nullptr;
    Camera* second = nullptr;
    std::vector<BillBoard*> boards;
    std::vector<Camera*> cameras;

    BoardWorld() {
        director = bench::startHiddenDirector("billboards-bench", 640, 480);
        if (!director) return;
        Texture2D* texture = bench::greyTexture();
        scene = Scene::create();
        scene->retain();
        for (Vec3 at : {Vec3{320, 400, 100}, Vec3{320, 900, -300}}) {
            cameras.push_back(perspectiveCamera(at));
            scene->addChild(cameras.back());
        }
        second = cameras.back();
        for (int i = 0; i < kBoards; ++i) {
            BillBoard* board = BillBoard::createWithTexture(texture);
            board->setPosition3D({float(i % 50) * 13, float(i / 50) * 12, -500});
            board->setCameraMask(kFlag);
            scene->addChild(board);
            boards.push_back(board);
        }
        director->runWithScene(scene->asDirectorScene(), true);
        // Twins set up, texture uploaded, first orientations made.
        for (int i = 0; i < 3; ++i) frame();
    }
    void frame() { bench::runFrame(director); }
};

BoardWorld& world() {
    static BoardWorld instance;
    return instance;
}

// With moving, the first camera steps along x (untimed) before each frame, so every billboard
// turns to it in its pass.
void timePasses(benchmark::State& state, bool twoCameras, bool moving) {
    BoardWorld& w = world();
    if (!w.scene) return state.SkipWithError("no GL window");
    w.second->setVisible(twoCameras);
    w.frame();
    ZQCommandBuffer* buffer = w.director->getCommandBuffer();
    buffer->reset();
    Camera* first = w.cameras.front();
    const Vec3 start = first->getPosition3D();
    float step = 0;
    for (auto _ : state) {
        if (moving) {
            state.PauseTiming();
            step = step > 100 ? 0 : step + 1;
            first->setPosition3D({start.x + step, start.y, start.z});
            state.ResumeTiming();
        }
        w.scene->render();
        state.PauseTiming();
        buffer->reset();
        state.ResumeTiming();
    }
    first->setPosition3D(start);
    state.SetItemsProcessed(state.iterations() * kBoards);
}

void BM_BillboardsOneCamera(benchmark::State& state) { timePasses(state, false, false); }
BENCHMARK(BM_BillboardsOneCamera)->Unit(benchmark::kMicrosecond);

void BM_BillboardsOneMovingCamera(benchmark::State& state) { timePasses(state, false, true); }
BENCHMARK(BM_BillboardsOneMovingCamera)->Unit(benchmark::kMicrosecond);

void BM_BillboardsTwoCamerasSharingTheFlag(benchmark::State& state) { timePasses(state, true, false); }
BENCHMARK(BM_BillboardsTwoCamerasSharingTheFlag)->Unit(benchmark::kMicrosecond);

// Each billboard turned to each camera by hand: facing from the camera's position, up from its
// world transform, the kept scale, as the billboard does.
void BM_AnchorTurnEachBoardToEachCameraByHand(benchmark::State& state) {
    BoardWorld& w = world();
    if (!w.scene) return state.SkipWithError("no GL window");
    std::vector<Mat4> kept;
    for (BillBoard* board : w.boards) kept.push_back(board->getNodeToParentTransform());
    std::vector<Mat4> worlds;
    for (Camera* camera : w.cameras) worlds.push_back(camera->getNodeToWorldTransform());
    std::vector<Mat4> out(kept.size());
    auto column = [](const Mat4& m, int i) { return Vec3{m.m[4 * i], m.m[4 * i + 1], m.m[4 * i + 2]}; };
    for (auto _ : state) {
        for (const Mat4& view : worlds) {
            const Vec3 eye{view.m[12], view.m[13], view.m[14]};
            const Vec3 up = view.transformVector({0, 1, 0});
            for (std::size_t i = 0; i < kept.size(); ++i) {
                const Mat4& local = kept[i];
                const Vec3 f = (Vec3{local.m[12], local.m[13], local.m[14]} - eye).normalized();
                const Vec3 x = f.cross(up).normalized();
                const Vec3 s{column(local, 0).length(), column(local, 1).length(), column(local, 2).length()};
                Mat4& b = out[i];
                b.m[0] = x.x * s.x, b.m[1] = x.y * s.x, b.m[2] = x.z * s.x;
                b.m[4] = up.x * s.y, b.m[5] = up.y * s.y, b.m[6] = up.z * s.y;
                b.m[8] = -f.x * s.z, b.m[9] = -f.y * s.z, b.m[10] = -f.z * s.z;
                b.m[12] = local.m[12], b.m[13] = local.m[13], b.m[14] = local.m[14];
            }
            benchmark::DoNotOptimize(out.data());
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(state.iterations() * kBoards);
}
BENCHMARK(BM_AnchorTurnEachBoardToEachCameraByHand)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace engine
