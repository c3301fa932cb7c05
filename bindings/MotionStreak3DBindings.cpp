/*
 * Gives scripts the type CMotionStreak3D, a ribbon drawn between two moving nodes.
 * defineMotionStreak3DType fills the blank type object with its own methods and the shared node
 * methods, then registers it. The constructor and SetTexture sort their object arguments through
 * given(), which separates a missing object from one of the wrong type. The constructor raises for
 * a wrong type but only logs for a missing object, leaving the script object without a new streak.
 */
#include "bindings/MotionStreak3DBindings.h"

#include "bindings/BindingTypes.h"
#include "bindings/NodeBindings.h"
#include "bindings/SpriteBindings.h"
#include "engine/3d/MotionStreak3D.h"
#include "engine/base/Log.h"
#include "engine/renderer/Texture2D.h"
#include "script/ExtendObjectTypes.h"
#include "script/RefObject.h"
#include "script/StackTrace.h"

namespace engine::bindings {
namespace {

PyTypeObject g_motionStreak3D = blankTypeObject("CMotionStreak3D", 0);

using M = Methods<MotionStreak3D, "MotionStreak3D">;

// Kept as three states because the constructor answers the last two differently: a log line for
// missing, an exception for a wrong type.
enum class Given { kUsable, kMissing, kWrongType };

// None, nothing or a wrapper whose object is gone counts as missing; a live wrapper of another
// type, or no wrapper at all, is the wrong type.
template <class T>
Given given(PyObject* object, T*& out) {
    // Cleared first, so out is non-null exactly when the result is kUsable. The constructor's
    // later null checks depend on this.
    out = nullptr;
    if (!object || object == Py_None) return Given::kMissing;
    // This test must come before liveRef, which is meant for wrappers only.
    if (!Python::isRefObject(object)) return Given::kWrongType;
    Ref* ref = Python::liveRef(object);
    if (!ref) return Given::kMissing;
    out = dynamic_cast<T*>(ref);
    return out ? Given::kUsable : Given::kWrongType;
}

int initStreak(PyObject* self, PyObject* args, PyObject* kwargs) {
    Python::warnIfInitialised(self);
    PyObject *first = nullptr, *second = nullptr, *textureObject = nullptr;
    float fade = 0, minSeg = 0;
    unsigned char r = 255, g = 255, b = 255;
    // The five empty names make those arguments positional only, while the colours can also be
    // given by keyword. Colours left out keep 255, which is white. The texture is optional to the
    // parser, but without it no streak is made.
    if (!parseArgs(args, kwargs, "OOff|OBBB", {"", "", "", "", "", "colorR", "colorG", "colorB"}, &first, &second,
                   &fade, &minSeg, &textureObject, &r, &g, &b)) {
        reportParseFailure("MotionStreak3D");
        // Zero tells Python that construction succeeded, although this call links no streak.
        return 0;
    }
    Node *node1, *node2;
    Texture2D* texture;
    // All three are sorted before any is judged, so a wrong type wins over a missing object: None
    // for node1 together with a number for node2 raises TypeError.
    const Given found[3] = {given(first, node1), given(second, node2), given(textureObject, texture)};
    for (Given f : found) {
        if (f == Given::kWrongType) {
            PyErr_SetString(PyExc_TypeError, "CMotionStreak3D: node1 and node2 must be nodes, texture a CTexture2D");
            return -1;
        }
    }
    // Wrong types have already returned, so a null pointer here means missing.
    if (!node1 || !node2 || !texture) {
        logError("ERROR:motion streak node1, node2 or texture is none!, py stack:\n: %s",
                 Python::GetCurStackTrace().c_str());
        return 0;
    }
    // The order differs from the script's: the colour comes before the texture here.
    return linkCreated(self, MotionStreak3D::create(node1, node2, fade, minSeg, Color3B(r, g, b), texture));
}

PyObject* stop(MotionStreak3D& streak, PyObject* args, PyObject* kwargs) {
    unsigned char removeExist = 0;
    if (!parseArgs(args, kwargs, "|B:Stop", {"removeExist"}, &removeExist)) return nullptr;
    streak.stop(removeExist != 0);
    Py_RETURN_NONE;
}

PyObject* setTexture(MotionStreak3D& streak, PyObject* args, PyObject*) {
    PyObject* object = nullptr;
    if (!PyArg_ParseTuple(args, "O:SetTexture", &object)) return nullptr;
    Texture2D* texture = nullptr;
    // Unlike in the constructor, None or a wrapper whose object is gone raises here as well, and
    // the streak keeps its present texture.
    if (given(object, texture) != Given::kUsable) {
        PyErr_SetString(PyExc_TypeError, "SetTexture: a CTexture2D with a live texture is needed");
        return nullptr;
    }
    streak.setTexture(texture);
    Py_RETURN_NONE;
}

}  // namespace

void defineMotionStreak3DType() {
    PyMethodDef* methods = buildTable(
        {
            M::def<"Start", &MotionStreak3D::start, "Start">({nullptr, "Starts drawing the streak"}),
            M::raw<"Stop", stop, "Stop">(
                {"removeExist: bool = False -> None",
                 "Stops drawing new streak, and removes the drawn one with removeExist"}),
            M::raw<"SetTexture", setTexture, "SetTexture">(
                {"texture: CTexture2D -> None",
                 "Draws the streak with the texture"}),
            M::def<"GetTexture", [](MotionStreak3D& s) { return wrapTexture(s.getTexture()); }, "GetTexture">(
                {nullptr,
                 "The streak's texture, or None"}),
            M::def<"SetBlendFunc", [](MotionStreak3D& s, int src, int dst) {
                // The factors are passed on as given, with no check that they name GL blend
                // factors.
                s.setBlendFunc({static_cast<std::uint32_t>(src), static_cast<std::uint32_t>(dst)});
            }, "SetBlendFunc">({"src, dst", "Sets the GL blend factors"}),
            M::def<"GetBlendFunc", [](MotionStreak3D& s) {
                // The tuple has the order SetBlendFunc takes, so a script can save the pair and
                // unpack it to restore the blending.
                return Py_BuildValue("(ii)", s.getBlendFunc().src, s.getBlendFunc().dst);
            }, "getBlendFunc">({nullptr, "The GL blend factors (src, dst)"}),
        },
        {nodeSet()});
    // Until this runs the type object is only a blank, so it has to come before the registration.
    defineType(g_motionStreak3D, "CMotionStreak3D", methods, initStreak, false, false,
               "CMotionStreak3D(node1: CNode, node2: CNode, fade: float, minSeg: float, texture: CTexture2D = None, /, colorR: int = 255, colorG: int = 255, colorB: int = 255)\nA ribbon drawn between the "
               "paths of two nodes as they move, fading over fade seconds; without both nodes and the texture "
               "it logs ERROR:motion streak node1, node2 or texture is none! with the script line and is dead");
    Python::registerExtendObjectType(&g_motionStreak3D);
}

}  // namespace engine::bindings
