// The speed wrapper and the instant, interval, ease and progress action types. Each initialiser parses its
// arguments (a failure is reported with the type's label and leaves the wrapper empty) and
// makes one engine action; a refused action argument or a null result leaves it empty too,
// silently.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "bindings/ActionBindings.h"
#include "bindings/ScriptCallFunc.h"
#include "engine/2d/ActionColor.h"
#include "engine/2d/ActionCompose.h"
#include "engine/2d/ActionEase.h"
#include "engine/2d/ActionInstant.h"
#include "engine/2d/ActionProgress.h"
#include "engine/2d/ActionSequence.h"
#include "engine/2d/ActionSpeed.h"
#include "engine/2d/ActionTransform.h"
#include "script/PythonError.h"

namespace engine::bindings {
namespace {

// Parses, then links what make() creates.
template <class Make, class... P>
int initParsed(PyObject* self, PyObject* args, PyObject* kwargs, const char* label, const char* format,
               std::initializer_list<const char*> keywords, Make make, P*... out) {
    // The pointers in out name the same variables that make captures by reference, so make must
    // run after the parse has filled them. An optional argument that the script leaves out keeps
    // the value the variable was given beforehand.
    Python::warnIfInitialised(self);
    if (!parseArgs(args, kwargs, format, keywords, out...)) {
        reportParseFailure(label);
        // Zero tells Python that the initialiser succeeded, so the script goes on with an empty
        // wrapper and sees no exception. Returning -1 would need a Python error to be set.
        return 0;
    }
    return linkCreated(self, make());
}

// Narrower than actionArgument: an action that is no ActionInterval gives null here. The eases and
// RepeatForever use this lookup.
ActionInterval* intervalArgument(PyObject* object) { return engineObject<ActionInterval>(object); }

// A list of live action wrappers, or empty when the object is no list or holds anything else.
std::vector<FiniteTimeAction*> actionList(PyObject* object) {
    // All or nothing: for [move, None, fade] the second item has no action, so the result is empty
    // and the move already collected is dropped. The pointers take no reference of their own, so
    // they are meant for use within the current call.
    std::vector<FiniteTimeAction*> actions;
    // A tuple fails this check too; scripts must pass a list or a subclass of it.
    if (!object || !PyList_Check(object)) return actions;
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(object); ++i) {
        FiniteTimeAction* action = actionArgument(PyList_GET_ITEM(object, i));
        if (!action) return {};
        actions.push_back(action);
    }
    return actions;
}

// Truncation toward zero into 64 bits, keeping the low 32 bits as the count.
std::uint32_t repeatCount(float times) {
    // Converting NaN or infinity to an integer is undefined in C++, so both count as 0.
    if (!std::isfinite(times)) return 0;
    // 2.9 becomes 2. -1.0 becomes a 64-bit -1 and then 4294967295, a huge count and not zero.
    // Converting a negative float such as -1.0 straight to an unsigned type would be undefined,
    // hence the step through 64 bits.
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(times));
}

// The speed wrapper takes any live action.
int initSpeed(PyObject* self, PyObject* args, PyObject* kwargs) {
    // Borrowed from args, which outlives this call, so there is nothing to release. The lambda
    // turns it into an engine pointer after the parse.
    PyObject* inner = nullptr;
    float speed = 0;
    return initParsed(self, args, kwargs, "Speed", "Of", {"", ""},
                      [&] { return Speed::create(engineObject<Action>(inner), speed); }, &inner, &speed);
}

// The factor needs no live wrapper: an empty one answers None without the warning.
PyObject* getSpeed(PyObject* self, PyObject*) {
    if (auto* speed = engineObject<Speed>(self)) return PyFloat_FromDouble(speed->getSpeed());
    Py_RETURN_NONE;
}

PyObject* setSpeed(PyObject* self, PyObject* args, PyObject* kwargs) {
    float factor = 0;
    if (!parseArgs(args, kwargs, "f", {""}, &factor)) {
        // A bad argument is reported and the call answers None, so the script sees no exception
        // and the old factor stays.
        reportParseFailure("Speed");
        Py_RETURN_NONE;
    }
    // An empty wrapper has no Speed to change, and the call then does nothing.
    if (auto* speed = engineObject<Speed>(self)) speed->setSpeed(factor);
    Py_RETURN_NONE;
}

// The arguments are not looked at, so CShow(1, 2) does the same as CShow(). The same holds for
// CHide.
int initShow(PyObject* self, PyObject*, PyObject*) {
    Python::warnIfInitialised(self);
    return linkCreated(self, Show::create());
}
int initHide(PyObject* self, PyObject*, PyObject*) {
    Python::warnIfInitialised(self);
    return linkCreated(self, Hide::create());
}

template <bool X>
int initFlip(PyObject* self, PyObject* args, PyObject* kwargs) {
    // Python's B format keeps the low 8 bits without an overflow check: True gives 1, while 256
    // gives 0 and so no flip.
    unsigned char flipped = 0;
    // The two branches have different pointer types, so one is cast to the base ClonableAction to
    // give the conditional a single type.
    return initParsed(self, args, kwargs, X ? "FlipX" : "FlipY", "B", {""},
                      [&] { return X ? static_cast<ClonableAction*>(FlipX::create(flipped)) : FlipY::create(flipped); },
                      &flipped);
}

// The number of arguments is open, so the tuple is read by hand and not through initParsed.
// Keyword arguments are ignored.
int initCallFunc(PyObject* self, PyObject* args, PyObject*) {
    Python::warnIfInitialised(self);
    const Py_ssize_t count = PyTuple_GET_SIZE(args);
    // Without a callable the wrapper stays empty and nothing is reported.
    if (count < 1) return 0;
    // The slice ends before index 11 at the latest, which leaves ten extra arguments. With a
    // callable and twelve more, count is 13, items 1 to 10 are taken and the last two are dropped
    // silently. With the callable alone, extra is null and not an empty tuple.
    PyObject* extra = count > 1 ? PyTuple_GetSlice(args, 1, std::min<Py_ssize_t>(count, 11)) : nullptr;
    auto call = ScriptCallFunc::fromCallable(PyTuple_GET_ITEM(args, 0), extra);
    // The slice is a new reference owned by this function, so it is released whether or not a call
    // was made. The X form allows for null.
    Py_XDECREF(extra);
    // A refused callable gives a null call, which leaves the wrapper empty.
    return linkCreated(self, call ? CallFunc::createWithScriptCall(call) : nullptr);
}

// Shared by FadeIn, FadeOut and DelayTime, whose one argument is a duration. The label parameter
// keeps it from being an initproc itself; labelled() below closes that gap.
template <class T>
int initDuration(PyObject* self, PyObject* args, PyObject* kwargs, const char* label) {
    float duration = 0;
    return initParsed(self, args, kwargs, label, "f", {""}, [&] { return T::create(duration); }, &duration);
}

int initFadeTo(PyObject* self, PyObject* args, PyObject* kwargs) {
    float duration = 0;
    // Read with B, so it is cut to 8 bits: 255 stays 255 and 256 becomes 0.
    unsigned char opacity = 0;
    return initParsed(self, args, kwargs, "FadeTo", "fB", {"", ""}, [&] { return FadeTo::create(duration, opacity); },
                      &duration, &opacity);
}

// The same parsing serves a point (MoveTo) and an offset (MoveBy). z is optional and stays 0 when
// left out.
template <class T>
int initMove(PyObject* self, PyObject* args, PyObject* kwargs, const char* label) {
    float duration = 0, x = 0, y = 0, z = 0;
    return initParsed(self, args, kwargs, label, "fff|f", {"", "", "", "z"},
                      [&] { return T::create(duration, Vec3{x, y, z}); }, &duration, &x, &y, &z);
}

template <class T>
int initScale(PyObject* self, PyObject* args, PyObject* kwargs, const char* label) {
    // z starts at 1 here, not at 0 as in initMove: it is a factor, and 0 would flatten the node in
    // depth whenever a script left it out.
    float duration = 0, x = 0, y = 0, z = 1.0f;
    return initParsed(self, args, kwargs, label, "fff|f", {"", "", "", "z"}, [&] { return T::create(duration, x, y, z); },
                      &duration, &x, &y, &z);
}

template <class T>
int initRotate(PyObject* self, PyObject* args, PyObject* kwargs, const char* label) {
    float duration = 0, angle = 0;
    return initParsed(self, args, kwargs, label, "ff", {"", ""}, [&] { return T::create(duration, angle); }, &duration,
                      &angle);
}

int initJumpBy(PyObject* self, PyObject* args, PyObject* kwargs) {
    // jumps is read as a float and later truncated toward zero, so 2.7 makes 2 jumps.
    float duration = 0, x = 0, y = 0, height = 0, jumps = 0;
    return initParsed(self, args, kwargs, "JumpBy", "fffff", {"", "", "", "", ""},
                      [&] { return JumpBy::create(duration, {x, y}, height, static_cast<int>(jumps)); }, &duration, &x,
                      &y, &height, &jumps);
}

template <class T>
int initBezier(PyObject* self, PyObject* args, PyObject* kwargs, const char* label) {
    float duration = 0;
    BezierConfig c;
    // The script gives the end point first and the control points after it, so the pointers follow
    // that order: numbers two and three land in c.end, the last four in control1 and control2.
    return initParsed(self, args, kwargs, label, "fffffff", {"", "", "", "", "", "", ""},
                      [&] { return T::create(duration, c); }, &duration, &c.end.x, &c.end.y, &c.control1.x,
                      &c.control1.y, &c.control2.x, &c.control2.y);
}

int initTintTo(PyObject* self, PyObject* args, PyObject* kwargs) {
    float duration = 0;
    // Each channel keeps its low 8 bits, so 300 arrives as 44.
    unsigned char r = 0, g = 0, b = 0;
    return initParsed(self, args, kwargs, "TintTo", "fBBB", {"", "", "", ""},
                      [&] { return TintTo::create(duration, r, g, b); }, &duration, &r, &g, &b);
}

int initRepeat(PyObject* self, PyObject* args, PyObject* kwargs) {
    PyObject* inner = nullptr;
    float times = 0;
    // times stays a float up to this point; repeatCount makes the whole number, so 3.9 repeats
    // three times.
    return initParsed(self, args, kwargs, "Repeat", "Of", {"", ""},
                      [&] { return Repeat::create(actionArgument(inner), repeatCount(times)); }, &inner, &times);
}

int initRepeatForever(PyObject* self, PyObject* args, PyObject* kwargs) {
    PyObject* inner = nullptr;
    // The inner action must be an ActionInterval, whereas initRepeat takes what actionArgument
    // accepts.
    return initParsed(self, args, kwargs, "RepeatForever", "O", {""},
                      [&] { return RepeatForever::create(intervalArgument(inner)); }, &inner);
}

template <class T>
int initList(PyObject* self, PyObject* args, PyObject* kwargs, const char* label) {
    PyObject* list = nullptr;
    // The O format takes any object, so a wrong type is no parse failure. It is actionList that
    // refuses it, and the wrapper then stays empty with no report.
    return initParsed(self, args, kwargs, label, "O", {""}, [&] {
        std::vector<FiniteTimeAction*> actions = actionList(list);
        // An empty vector stands for an empty list as well as a refused one, and T::create is
        // called for neither.
        return actions.empty() ? nullptr : T::create(actions);
    }, &list);
}

// For the eases that take no parameter; T alone chooses the curve.
template <class T>
int initEase(PyObject* self, PyObject* args, PyObject* kwargs, const char* label) {
    PyObject* inner = nullptr;
    return initParsed(self, args, kwargs, label, "O", {""}, [&] { return T::create(intervalArgument(inner)); }, &inner);
}

// Like initEase, with the rate as a second, required argument.
template <class T>
int initRateEase(PyObject* self, PyObject* args, PyObject* kwargs, const char* label) {
    PyObject* inner = nullptr;
    float rate = 0;
    return initParsed(self, args, kwargs, label, "Of", {"", ""}, [&] { return T::create(intervalArgument(inner), rate); },
                      &inner, &rate);
}

template <class T>
int initElastic(PyObject* self, PyObject* args, PyObject* kwargs, const char* label) {
    PyObject* inner = nullptr;
    // The default for scripts that leave the period out. The creation texts in rows() repeat the
    // value, so the two must change together.
    float period = 0.3f;
    return initParsed(self, args, kwargs, label, "O|f", {"", "period"},
                      [&] { return T::create(intervalArgument(inner), period); }, &inner, &period);
}

int initProgressTo(PyObject* self, PyObject* args, PyObject* kwargs) {
    float duration = 0, to = 0;
    return initParsed(self, args, kwargs, "ProgressTo", "ff", {"", ""}, [&] { return ProgressTo::create(duration, to); },
                      &duration, &to);
}

// The start comes before the end in the script's arguments. initProgressTo takes the end alone.
int initProgressFromTo(PyObject* self, PyObject* args, PyObject* kwargs) {
    float duration = 0, from = 0, to = 0;
    return initParsed(self, args, kwargs, "ProgressFromTo", "fff", {"", "", ""},
                      [&] { return ProgressFromTo::create(duration, from, to); }, &duration, &from, &to);
}

// The labelled initialisers as plain initproc functions.
template <auto Init, Text Label>
int labelled(PyObject* self, PyObject* args, PyObject* kwargs) {
    // Label is a template argument, so each instantiation has the three parameters of an initproc
    // and its address can go into a row. labelled<initMove<MoveTo>, "MoveTo"> calls
    // initMove<MoveTo> with the text MoveTo.
    return Init(self, args, kwargs, Label.value);
}

// Static creators make a wrapper of the type named in the row, whatever type they are called on.
PyTypeObject* typeNamed(const char* name);

// typeNamed is declared ahead because of a circle: the rows hold the creators, the creators end up
// here, and typeNamed searches the rows. The search runs when a script calls a creator, not while
// the table is being built.
PyObject* newActionWrapper(const char* typeName, Action* action) {
    // A null action becomes None, and no wrapper is allocated for it.
    if (!action) Py_RETURN_NONE;
    PyObject* wrapper = Python::PyRefObject_alloc(typeNamed(typeName), true);
    if (!wrapper) return nullptr;
    Python::linkWrapper(reinterpret_cast<Python::PyRefObject*>(wrapper), action);
    return wrapper;
}

// Failures raise here, unlike in the initialisers: nullptr with an error set makes Python throw.
// The class the method is called on is ignored in favour of TypeName.
template <class T, Text TypeName>
PyObject* createWithTwoActions(PyTypeObject*, PyObject* args, PyObject* kwargs) {
    PyObject *first = nullptr, *second = nullptr;
    if (!parseArgs(args, kwargs, "OO", {"", ""}, &first, &second)) return nullptr;
    FiniteTimeAction* a = actionArgument(first);
    FiniteTimeAction* b = actionArgument(second);
    // Both are checked before the engine is called, so one dead or foreign argument refuses the
    // pair.
    if (!a || !b) {
        PyErr_SetString(PyExc_TypeError, "CreateWithTwoActions: both arguments must be live actions");
        return nullptr;
    }
    return newActionWrapper(TypeName.value, T::createWithTwoActions(a, b));
}

// The constructors of CRotateTo and CRotateBy take a single angle; this takes one for each axis,
// and all three are required.
template <class T, Text TypeName>
PyObject* createWithAngle3D(PyTypeObject*, PyObject* args, PyObject* kwargs) {
    float duration = 0, x = 0, y = 0, z = 0;
    if (!parseArgs(args, kwargs, "ffff", {"", "", "", ""}, &duration, &x, &y, &z)) return nullptr;
    return newActionWrapper(TypeName.value, T::create(duration, Vec3{x, y, z}));
}

PyObject* setEndPos(Action& action, PyObject* args, PyObject* kwargs) {
    // A z that is left out sets the end point's z to 0; the earlier value is not kept.
    float x = 0, y = 0, z = 0;
    if (!parseArgs(args, kwargs, "ff|f", {"", "", "z"}, &x, &y, &z)) return nullptr;
    // The wrapper's action is known here as a plain Action, so the cast is checked. For anything
    // but a MoveTo the call changes nothing and still answers None.
    if (auto* move = dynamic_cast<MoveTo*>(&action)) move->setEndPosition({x, y, z});
    Py_RETURN_NONE;
}

using A = Methods<Action, "Action">;

// Describes one script type. The row's position counts too: row i is defined in g_types[i].
struct ActionTypeRow {
    const char* name;
    initproc init;
    // Methods the type adds to the shared action set; empty for types that add none.
    std::vector<PyMethodDef> own;
    const char* creation;  // for the script reference
};

std::vector<ActionTypeRow>& rows() {
    // Built on the first call and kept for the life of the process, so references to its rows stay
    // valid.
    static std::vector<ActionTypeRow> table = {
        {"CSpeed", initSpeed,
         {{"GetSpeed", getSpeed, METH_NOARGS, "GetSpeed() -> float\nThe speed factor, or None for an empty wrapper"},
          {"SetSpeed", asMethod(setSpeed), METH_VARARGS | METH_KEYWORDS,
           "SetSpeed(speed: float) -> None\n"
           "Sets the speed factor"}},
         "CSpeed(action: CAction, speed: float)\nRuns the action speed times as fast"},
        {"CShow", initShow, {},
         "CShow()\nShows the node at once"},
        {"CHide", initHide, {},
         "CHide()\nHides the node at once"},
        {"CFlipX", initFlip<true>, {},
         "CFlipX(flipped: bool)\nMirrors the sprite horizontally at once"},
        {"CFlipY", initFlip<false>, {},
         "CFlipY(flipped: bool)\nMirrors the sprite vertically at once"},
        {"CCallFunc", initCallFunc, {},
         "CCallFunc(callable: object, *arguments)\nCalls callable(*arguments) (at most 10) when reached. A bound "
         "method holds its object weakly: once the object is gone (a CBone of GetBone the script did not keep) "
         "nothing is called"},
        {"CSequence", labelled<initList<Sequence>, "Sequence">,
         {A::statik<"CreateWithTwoActions", createWithTwoActions<Sequence, "CSequence">>({"first: CAction, second: CAction -> engine object", "The two actions, in one"})},
         "CSequence(actions: list)\nRuns the actions one after the other"},
        {"CRepeat", initRepeat, {},
         "CRepeat(action: CAction, times: float)\nRuns the action that many times"},
        {"CRepeatForever", initRepeatForever, {},
         "CRepeatForever(action: CAction)\nRuns the action over and over"},
        {"CMoveTo", labelled<initMove<MoveTo>, "MoveTo">, {A::raw<"SetEndPos", setEndPos>({"x: float, y: float, z: float = 0 -> None", "Moves the end point"})},
         "CMoveTo(duration: float, x: float, y: float, z: float = 0)\nMoves the node to the point in duration seconds"},
        {"CMoveBy", labelled<initMove<MoveBy>, "MoveBy">, {},
         "CMoveBy(duration: float, x: float, y: float, z: float = 0)\nMoves the node by the offset in duration seconds"},
        {"CFadeTo", initFadeTo, {},
         "CFadeTo(duration: float, opacity: int)\nFades the node to the opacity (0 to 255)"},
        {"CFadeIn", labelled<initDuration<FadeIn>, "FadeIn">, {},
         "CFadeIn(duration: float)\nFades the node in"},
        {"CFadeOut", labelled<initDuration<FadeOut>, "FadeOut">, {},
         "CFadeOut(duration: float)\nFades the node out"},
        {"CScaleTo", labelled<initScale<ScaleTo>, "ScaleTo">, {},
         "CScaleTo(duration: float, x: float, y: float, z: float = 1)\nScales the node to the factors"},
        {"CScaleBy", labelled<initScale<ScaleBy>, "ScaleBy">, {},
         "CScaleBy(duration: float, x: float, y: float, z: float = 1)\nScales the node by the factors"},
        {"CRotateTo", labelled<initRotate<RotateTo>, "RotateTo">,
         {A::statik<"CreateWithAngle3D", createWithAngle3D<RotateTo, "CRotateTo">>({"duration: float, x: float, y: float, z: float -> engine object", "The turn about each axis"})},
         "CRotateTo(duration: float, degrees: float)\nTurns the node to the angle"},
        {"CRotateBy", labelled<initRotate<RotateBy>, "RotateBy">,
         {A::statik<"CreateWithAngle3D", createWithAngle3D<RotateBy, "CRotateBy">>({"duration: float, x: float, y: float, z: float -> engine object", "The turn about each axis"})},
         "CRotateBy(duration: float, degrees: float)\nTurns the node by the angle"},
        {"CSpawn", labelled<initList<Spawn>, "Spawn">,
         {A::statik<"CreateWithTwoActions", createWithTwoActions<Spawn, "CSpawn">>({"first: CAction, second: CAction -> engine object", "The two actions, in one"})},
         "CSpawn(actions: list)\nRuns the actions together"},
        {"CDelayTime", labelled<initDuration<DelayTime>, "DelayTime">, {},
         "CDelayTime(duration: float)\nWaits (in a sequence)"},
        {"CBezierBy", labelled<initBezier<BezierBy>, "BezierBy">, {},
         "CBezierBy(duration: float, endX: float, endY: float, control1X: float, control1Y: float, control2X: float, control2Y: float)\nMoves the node along a Bezier curve by the offsets"},
        {"CBezierTo", labelled<initBezier<BezierTo>, "BezierTo">, {},
         "CBezierTo(duration: float, endX: float, endY: float, control1X: float, control1Y: float, control2X: float, control2Y: float)\nMoves the node along a Bezier curve to the end point"},
        {"CJumpBy", initJumpBy, {},
         "CJumpBy(duration: float, x: float, y: float, height: float, jumps: float)\nMoves the node by the offset in that many jumps"},
        {"CTintTo", initTintTo, {},
         "CTintTo(duration: float, r: int, g: int, b: int)\nTints the node to the colour"},
        {"CEaseIn", labelled<initRateEase<EaseIn>, "EaseIn">, {},
         "CEaseIn(action: CAction, rate: float)\nThe action, starting slowly"},
        {"CEaseOut", labelled<initRateEase<EaseOut>, "EaseOut">, {},
         "CEaseOut(action: CAction, rate: float)\nThe action, ending slowly"},
        {"CEaseInOut", labelled<initRateEase<EaseInOut>, "EaseInOut">, {},
         "CEaseInOut(action: CAction, rate: float)\nThe action, starting and ending slowly"},
        {"CEaseExponentialIn", labelled<initEase<EaseExponentialIn>, "EaseExponentialIn">, {},
         "CEaseExponentialIn(action: CAction)\nThe action, eased exponentially at its start"},
        {"CEaseExponentialOut", labelled<initEase<EaseExponentialOut>, "EaseExponentialOut">, {},
         "CEaseExponentialOut(action: CAction)\nThe action, eased exponentially at its end"},
        {"CEaseExponentialInOut", labelled<initEase<EaseExponentialInOut>, "EaseExponentialInOut">, {},
         "CEaseExponentialInOut(action: CAction)\nThe action, eased exponentially at both ends"},
        {"CEaseSineIn", labelled<initEase<EaseSineIn>, "EaseSineIn">, {},
         "CEaseSineIn(action: CAction)\nThe action, eased along a sine at its start"},
        {"CEaseSineOut", labelled<initEase<EaseSineOut>, "EaseSineOut">, {},
         "CEaseSineOut(action: CAction)\nThe action, eased along a sine at its end"},
        {"CEaseSineInOut", labelled<initEase<EaseSineInOut>, "EaseSineInOut">, {},
         "CEaseSineInOut(action: CAction)\nThe action, eased along a sine at both ends"},
        {"CEaseElasticIn", labelled<initElastic<EaseElasticIn>, "EaseElasticIn">, {},
         "CEaseElasticIn(action: CAction, period: float = 0.3)\nThe action, springing at its start"},
        {"CEaseElasticOut", labelled<initElastic<EaseElasticOut>, "EaseElasticOut">, {},
         "CEaseElasticOut(action: CAction, period: float = 0.3)\nThe action, springing at its end"},
        {"CEaseElasticInOut", labelled<initElastic<EaseElasticInOut>, "EaseElasticInOut">, {},
         "CEaseElasticInOut(action: CAction, period: float = 0.3)\nThe action, springing at both ends"},
        {"CProgressTo", initProgressTo, {},
         "CProgressTo(duration: float, percent: float)\nRuns a progress timer to the percentage"},
        {"CProgressFromTo", initProgressFromTo, {},
         "CProgressFromTo(duration: float, fromPercent: float, toPercent: float)\nRuns a progress timer between the percentages"},
    };
    return table;
}

// One type object for each of the 38 rows. A new row means raising this size and the number in the
// static_assert: the loops index the array up to table.size(), and the assert compares the array
// with the literal, not with the table.
PyTypeObject g_types[38];

// A linear search that compares text, not pointers. "CSequence" is the seventh row and gives
// &g_types[6]. A name found in no row falls back to CActionType, so a misspelt name in a creator
// shows up as a plain CAction wrapper.
PyTypeObject* typeNamed(const char* name) {
    auto& table = rows();
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (std::strcmp(table[i].name, name) == 0) return &g_types[i];
    }
    return &CActionType;
}

}  // namespace

void defineActionTypes() {
    // CAction is no row of the table, so it is defined apart from the loop, with the base set as
    // its whole method table.
    defineType(CActionType, "CAction", const_cast<PyMethodDef*>(actionBaseSet()), emptyInit, true, false);
    auto& table = rows();
    static_assert(sizeof g_types / sizeof g_types[0] == 38);
    for (std::size_t i = 0; i < table.size(); ++i) {
        // A type with no methods of its own, such as CShow, points at the shared table. One with
        // some, such as CMoveTo with SetEndPos, gets a new table that joins its own methods to the
        // base set.
        PyMethodDef* methods = table[i].own.empty()
                                   ? const_cast<PyMethodDef*>(actionBaseSet())
                                   : buildTable(table[i].own, {actionBaseSet()});
        defineType(g_types[i], table[i].name, methods, table[i].init, true, true, table[i].creation);
    }
}

}  // namespace engine::bindings
