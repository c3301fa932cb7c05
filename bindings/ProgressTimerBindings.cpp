#include "bindings/ProgressTimerBindings.h"

#include "bindings/ByteValues.h"
#include "bindings/NodeBindings.h"
#include "bindings/SpriteBindings.h"
#include "widgets/ProgressTimer.h"

namespace engine::bindings {
namespace {

PyTypeObject g_progressTimer = blankTypeObject("CProgressTimer", 0);

using P = Methods<ProgressTimer, "ProgressTimer">;

ProgressTimer* createTimer(PyObject*, PyObject*) { return new ProgressTimer(); }

// None or a live sprite; anything else fails the call.
bool spriteArgument(PyObject* object, Sprite*& sprite) { return objectOrNone(object, "CProgressTimer", sprite); }

PyObject* initWithSprite(ProgressTimer& timer, PyObject* args, PyObject*) {
    PyObject* object = nullptr;
    Sprite* sprite = nullptr;
    if (!PyArg_ParseTuple(args, "O", &object) || !spriteArgument(object, sprite)) return nullptr;
    return toPython(timer.initWithSprite(sprite));
}

PyObject* setSprite(ProgressTimer& timer, PyObject* args, PyObject*) {
    PyObject* object = nullptr;
    Sprite* sprite = nullptr;
    if (!PyArg_ParseTuple(args, "O", &object) || !spriteArgument(object, sprite)) return nullptr;
    // A timer never given a sprite starts with its defaults.
    if (!timer.getSprite()) {
        timer.initWithSprite(sprite);
    } else {
        timer.setSprite(sprite);
    }
    Py_RETURN_NONE;
}

PyObject* initWithFile(ProgressTimer& timer, PyObject* args, PyObject*) {
    const char* path = nullptr;
    if (!PyArg_ParseTuple(args, "s", &path)) return nullptr;
    return toPython(timer.initWithSprite(Sprite::create(path, timer.isAsyncEnabled())));
}

PyObject* getSprite(ProgressTimer& timer) {
    Sprite* sprite = timer.getSprite();
    return toPython(Out{sprite, sprite, &CSpriteType, true});
}

}  // namespace

void defineProgressTimerType() {
    PyMethodDef* table = buildTable(
        {
            P::raw<"InitWithFile", initWithFile>(
                {"path: str -> bool",
                 "Shows the image file as the timer's sprite"}),
            P::raw<"InitWithSprite", initWithSprite>(
                {"sprite: CSprite -> bool",
                 "Shows the sprite as the timer's"}),
            P::def<"GetType", [](ProgressTimer& t) { return t.getType(); }, "getType">({nullptr, "0 radial, 1 bar"}),
            P::def<"SetType", [](ProgressTimer& t, int type) { t.setType(type); }>(
                {"type",
                 "Sets the kind: 0 radial, 1 bar"}),
            P::def<"GetPercentage", [](ProgressTimer& t) { return t.getPercentage(); }, "getPercentage">(
                {nullptr,
                 "How much is shown, 0 to 100"}),
            P::def<"SetPercentage", [](ProgressTimer& t, float p) { t.setPercentage(p); }>(
                {"percent",
                 "Shows that much, 0 to 100"}),
            P::def<"GetSprite", getSprite, "getSprite">(),
            P::raw<"SetSprite", setSprite>(),
            P::def<"IsReverseDirection", [](ProgressTimer& t) { return t.isReverseDirection(); }, "isReverseDirection">(),
            P::def<"SetReverseProgress", [](ProgressTimer& t, bool on) { t.setReverseProgress(on); }>(),
            P::def<"GetMidpoint", [](ProgressTimer& t) { return t.getMidpoint(); }, "getMidpoint">(),
            P::def<"SetMidpoint", [](ProgressTimer& t, float x, float y) { t.setMidpoint({x, y}); }>(
                {"x, y",
                 "The centre of a radial timer, or the bar's start (0 to 1)"}),
            P::def<"GetBarChangeRate", [](ProgressTimer& t) { return t.getBarChangeRate(); }, "getBarChangeRate">(),
            P::def<"SetBarChangeRate", [](ProgressTimer& t, float x, float y) { t.setBarChangeRate({x, y}); }>(
                {"x, y",
                 "How a bar grows along each axis (1, 0 grows sideways)"}),
            P::def<"SetAnchorPoint", [](ProgressTimer& t, float x, float y) { t.setAnchorPoint({x, y}); }>(),
            P::def<"SetStartAngle", [](ProgressTimer& t, int a) { t.setStartAngle(a); }>(),
            P::def<"SetEndAngle", [](ProgressTimer& t, int a) { t.setEndAngle(a); }>(),
            P::raw<"GetStartAngle", [](ProgressTimer& t, PyObject*, PyObject*) { return toPython(t.getStartAngle()); }>(),
            P::raw<"GetEndAngle", [](ProgressTimer& t, PyObject*, PyObject*) { return toPython(t.getEndAngle()); }>(),
        },
        {nodeSet()});
    defineType(g_progressTimer, "CProgressTimer", table, initOwned<createTimer>, false);
}

}  // namespace engine::bindings
