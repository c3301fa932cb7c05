// A game-thread frame with 5,000 sprites moved every frame: the moves made by a script through
// CSprite.SetPos, against the same moves made in C++. Each frame also steps the scheduler
// (timers and actions) and visits the scene, which writes the sprites' draw records.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bindings/Bindings.h"
#include "engine/2d/Scene.h"
#include "engine/2d/SceneServices.h"
#include "engine/2d/Sprite.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/CommandBuffer.h"
#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "script/BuiltinModules.h"
#include "script/Interpreter.h"
#include "script/PyRef.h"
#include "script/RefObject.h"
#include "script/ScriptModules.h"

namespace {

using engine::Python::PyRef;
constexpr int kSprites = 5000;

const char* const kScript = R"(
from C_object import CScene, CSprite
scene = CScene()
sprites = []
for i in range(5000):
    s = CSprite()
    s.SetContentSize(8, 8)
    scene.AddChild(s)
    sprites.append(s)

def move(frame):
    for i, s in enumerate(sprites):
        s.SetPos((i * 7 + frame) % 960, (i * 3 + frame) % 640)

from math import hypot
def call_set_pos():
    for s in sprites:
        s.SetPos(3.0, 4.0)

def call_builtin():
    for s in sprites:
        hypot(3.0, 4.0)

from C_object import CMoveTo
def make_moves():
    for s in sprites:
        CMoveTo(0.5, 3.0, 4.0)

class Move(object):
    def __init__(self, duration, x, y):
        pass
def make_plain():
    for s in sprites:
        Move(0.5, 3.0, 4.0)
)";

struct World {
    PyObject* globals = nullptr;
    engine::Scene* scene = nullptr;
    std::vector<engine::Node*> sprites;

    World() {
        engine::bindings::registerBindingTypes();
        engine::Director::getInstance()->setWinSize({960, 640});
        engine::Python::startInterpreter();
        engine::Python::installModule("C_object", &PyInit_C_object);
        globals = PyDict_New();
        PyDict_SetItemString(globals, "__builtins__", PyEval_GetBuiltins());
        PyRef done = PyRef::steal(PyRun_String(kScript, Py_file_input, globals, globals));
        if (!done) PyErr_Print();
        scene = dynamic_cast<engine::Scene*>(engine::Python::liveRef(PyDict_GetItemString(globals, "scene")));
        scene->onEnter();
        for (engine::Node* child : scene->getChildren()) {
            if (dynamic_cast<engine::Sprite*>(child)) sprites.push_back(child);
        }
    }
};

World& world() {
    static World w;
    return w;
}

// The rest of a game-thread frame: timers and actions, the scene's visit into the buffer.
void finishFrame(World& w) {
    engine::sceneScheduler()->update(1.0f / 60);
    w.scene->visit();
    engine::Director::getInstance()->getCommandBuffer()->reset();
}

// The C++ counterpart of the script's move(frame).
void moveSpritesInCpp(World& w, long frame) {
    for (std::size_t i = 0; i < w.sprites.size(); ++i) {
        w.sprites[i]->setPosition(static_cast<float>((i * 7 + frame) % 960), static_cast<float>((i * 3 + frame) % 640));
        w.sprites[i]->setPositionZ(0);
    }
}

void BM_ScriptMoves5000Sprites(benchmark::State& state) {
    World& w = world();
    PyObject* move = PyDict_GetItemString(w.globals, "move");
    long frame = 0;
    for (auto _ : state) {
        PyRef result = PyRef::steal(PyObject_CallFunction(move, "(l)", frame++));
        finishFrame(w);
    }
    state.counters["sprites"] = static_cast<double>(w.sprites.size());
}
BENCHMARK(BM_ScriptMoves5000Sprites)->Unit(benchmark::kMillisecond);

void BM_CppMoves5000Sprites(benchmark::State& state) {
    World& w = world();
    long frame = 0;
    for (auto _ : state) {
        moveSpritesInCpp(w, frame++);
        finishFrame(w);
    }
    state.counters["sprites"] = static_cast<double>(w.sprites.size());
}
BENCHMARK(BM_CppMoves5000Sprites)->Unit(benchmark::kMillisecond);

// The moves alone, without the rest of the frame.
void BM_ScriptMovesOnly(benchmark::State& state) {
    World& w = world();
    PyObject* move = PyDict_GetItemString(w.globals, "move");
    long frame = 0;
    for (auto _ : state) PyRef result = PyRef::steal(PyObject_CallFunction(move, "(l)", frame++));
}
BENCHMARK(BM_ScriptMovesOnly)->Unit(benchmark::kMillisecond);

void BM_CppMovesOnly(benchmark::State& state) {
    World& w = world();
    long frame = 0;
    for (auto _ : state) {
        moveSpritesInCpp(w, frame++);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CppMovesOnly)->Unit(benchmark::kMillisecond);

// One script call per sprite: CSprite.SetPos(x, y), and its anchor, the same loop calling a
// CPython built-in that takes two numbers (math.hypot).
void scriptLoop(benchmark::State& state, const char* function) {
    World& w = world();
    PyObject* loop = PyDict_GetItemString(w.globals, function);
    for (auto _ : state) PyRef result = PyRef::steal(PyObject_CallNoArgs(loop));
    state.SetItemsProcessed(state.iterations() * kSprites);
}
void BM_ScriptSetPosCalls(benchmark::State& state) { scriptLoop(state, "call_set_pos"); }
void BM_ScriptBuiltinCalls(benchmark::State& state) { scriptLoop(state, "call_builtin"); }
BENCHMARK(BM_ScriptSetPosCalls)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScriptBuiltinCalls)->Unit(benchmark::kMicrosecond);

// One object made and dropped per sprite: a CMoveTo (its wrapper, and its action, released as
// the frame's pool drains after the loop), and its anchor, the same loop making an object of a script class whose
// __init__ takes the same arguments.
void BM_ScriptMakesActions(benchmark::State& state) {
    PyObject* loop = PyDict_GetItemString(world().globals, "make_moves");
    for (auto _ : state) {
        PyRef result = PyRef::steal(PyObject_CallNoArgs(loop));
        engine::PoolManager::getInstance()->getCurrentPool()->clear();
    }
    state.SetItemsProcessed(state.iterations() * kSprites);
}
void BM_ScriptMakesPlainObjects(benchmark::State& state) { scriptLoop(state, "make_plain"); }
BENCHMARK(BM_ScriptMakesActions)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScriptMakesPlainObjects)->Unit(benchmark::kMicrosecond);

}  // namespace
