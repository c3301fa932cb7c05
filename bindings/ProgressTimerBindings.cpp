/*
 * Gives scripts a progress timer whose sprite can come from a file, from an existing sprite or
 * from a later swap. The wrapper's constructor makes an empty timer, and the sprite functions then
 * either initialise it or exchange what it shows. Whether the timer already holds a sprite decides
 * between the two, and initialising puts percentage, type and anchor back to their defaults. The
 * remaining methods are thin getters and setters bound directly in the table.
 */
#include "bindings/ProgressTimerBindings.h"

#include "bindings/ByteValues.h"
#include "bindings/NodeBindings.h"
#include "bindings/SpriteBindings.h"
#include "widgets/ProgressTimer.h"

namespace engine::bindings {
namespace {

// Filled in by defineProgressTimerType.
PyTypeObject g_progressTimer = blankTypeObject("CProgressTimer", 0);

using P = Methods<ProgressTimer, "ProgressTimer">;

// Both arguments are ignored. The new timer is returned without autorelease, so its creating
// reference passes to the caller; that is why the type definition uses initOwned and not initWith.
ProgressTimer* createTimer(PyObject*, PyObject*) { return new ProgressTimer(); }

// None or a live sprite; anything else fails the call.
bool spriteArgument(PyObject* object, Sprite*& sprite) { return objectOrNone(object, "CProgressTimer", sprite); }

// The unnamed last parameter means keywords are not looked at: InitWithSprite(sprite=s) leaves the
// argument tuple empty and fails in PyArg_ParseTuple.
PyObject* initWithSprite(ProgressTimer& timer, PyObject* args, PyObject*) {
    PyObject* object = nullptr;
    Sprite* sprite = nullptr;
    // The order of the two tests matters: object is filled by the parse, and spriteArgument runs
    // after that has succeeded. Either failure returns null, so the script call fails before the
    // timer is touched.
    if (!PyArg_ParseTuple(args, "O", &object) || !spriteArgument(object, sprite)) return nullptr;
    // None reaches this call as a null sprite. The bool that comes back is the script's result,
    // not an exception.
    return toPython(timer.initWithSprite(sprite));
}

// The choice rests on the sprite held at this moment. On an empty timer the init path runs and
// resets the defaults, so SetPercentage(40) followed by a first SetSprite ends at 0. On a timer
// that has a sprite the same two calls go through setSprite instead, without that init. Scripts
// should therefore set percentage, type and anchor after the first sprite.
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
    // The "s" format gives a pointer into the Python string itself. It stays valid while args is
    // alive, so it may be used during this call but must not be kept.
    if (!PyArg_ParseTuple(args, "s", &path)) return nullptr;
    // The timer's own async setting is passed on to the loading of the image, so it has to be
    // chosen before this call to have an effect here. As with InitWithSprite, this goes through
    // the init path and brings back the default percentage, type and anchor.
    return toPython(timer.initWithSprite(Sprite::create(path, timer.isAsyncEnabled())));
}

PyObject* getSprite(ProgressTimer& timer) {
    Sprite* sprite = timer.getSprite();
    return toPython(Out{sprite, sprite, &CSpriteType, true});
}

}  // namespace

void defineProgressTimerType() {
    // Numbers are forwarded as they come: the ranges in the help texts, such as 0 to 100 for the
    // percentage, are not enforced in these lambdas. The sprite methods use raw because they
    // accept None or a live sprite and need spriteArgument for that test.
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
            P::def<"GetSprite", getSprite, "getSprite">({nullptr, "The sprite the timer shows, or None"}),
            P::raw<"SetSprite", setSprite>({"sprite: CSprite or None -> None", "Shows another sprite"}),
            P::def<"IsReverseDirection", [](ProgressTimer& t) { return t.isReverseDirection(); }, "isReverseDirection">(
                {nullptr,
                 "Whether the timer fills the other way"}),
            P::def<"SetReverseProgress", [](ProgressTimer& t, bool on) { t.setReverseProgress(on); }>(
                {"reverse",
                 "Fills the other way"}),
            P::def<"GetMidpoint", [](ProgressTimer& t) { return t.getMidpoint(); }, "getMidpoint">(
                {nullptr,
                 "The centre of a radial timer, or the bar's start"}),
            P::def<"SetMidpoint", [](ProgressTimer& t, float x, float y) { t.setMidpoint({x, y}); }>(
                {"x, y",
                 "The centre of a radial timer, or the bar's start (0 to 1)"}),
            P::def<"GetBarChangeRate", [](ProgressTimer& t) { return t.getBarChangeRate(); }, "getBarChangeRate">(
                {nullptr,
                 "How a bar grows along each axis"}),
            P::def<"SetBarChangeRate", [](ProgressTimer& t, float x, float y) { t.setBarChangeRate({x, y}); }>(
                {"x, y",
                 "How a bar grows along each axis (1, 0 grows sideways)"}),
            P::def<"SetAnchorPoint", [](ProgressTimer& t, float x, float y) { t.setAnchorPoint({x, y}); }>(
                {"x, y",
                 "Sets the anchor point, from (0, 0) lower left to (1, 1) upper right"}),
            P::def<"SetStartAngle", [](ProgressTimer& t, int a) { t.setStartAngle(a); }>(
                {"degrees",
                 "Sets the angle a radial timer starts at"}),
            P::def<"SetEndAngle", [](ProgressTimer& t, int a) { t.setEndAngle(a); }>(
                {"degrees",
                 "Sets the angle a radial timer ends at"}),
            P::raw<"GetStartAngle", [](ProgressTimer& t, PyObject*, PyObject*) { return toPython(t.getStartAngle()); }>(
                {"-> int",
                 "The angle a radial timer starts at"}),
            P::raw<"GetEndAngle", [](ProgressTimer& t, PyObject*, PyObject*) { return toPython(t.getEndAngle()); }>(
                {"-> int",
                 "The angle a radial timer ends at"}),
        },
        {nodeSet()});
    defineType(g_progressTimer, "CProgressTimer", table, initOwned<createTimer>, false, true,
               "CProgressTimer()\n"
               "A radial sweep (type 0) or a bar (type 1) showing part of a sprite; empty and drawing nothing "
               "until InitWithFile or InitWithSprite gives it its sprite, which also sets its anchor point to "
               "(0.5, 0.5), its percentage to 0 and its type to radial");
}

}  // namespace engine::bindings
