/*
 * Exposes the window's view to scripts as CGLView and lets script functions filter its touches.
 * The method table forwards most calls to GLViewImpl, packing sizes and rectangles into tuples of
 * floats; the on-screen keyboard entries are stubs that keep scripts running on this platform.
 * Touch filters travel the other way: a setter wraps the script's callable in a ScriptTouchFilter,
 * the view holds it, and each call turns the script's answer into an optional bool. wrapGLView
 * hands an existing view to Python, and relies on the type that defineGLViewType fills in.
 */
#include "bindings/GLViewBindings.h"

#include "engine/base/Log.h"
#include "engine/window/GLViewImpl.h"
#include "script/StackTrace.h"

namespace engine::bindings {

// Stands outside the unnamed namespace because the header declares it for other bindings. It stays
// blank until defineGLViewType has run.
PyTypeObject CGLViewType = blankTypeObject("CGLView", 0);

namespace {

using V = Methods<GLViewImpl, "GLViewImpl">;

// A script callable asked about each touch point; held strongly.
class ScriptTouchFilter : public TouchFilter {
public:
    // Takes its own reference, which the destructor gives back, so the callable outlives the
    // script's last name for it while the filter is installed.
    explicit ScriptTouchFilter(PyObject* callable) : callable_(Py_NewRef(callable)) {}
    ~ScriptTouchFilter() override { Py_XDECREF(callable_); }
    // The parentheses in the format build one tuple, which becomes the argument list: the script
    // function receives four separate arguments, two ints and two floats.
    std::optional<bool> call(int phase, int index, float x, float y) override {
        return answer(PyObject_CallFunction(callable_, "(iiff)", phase, index, x, y));
    }
    std::optional<bool> callWithForce(int phase, int index, float x, float y, float force, float maxForce) override {
        return answer(PyObject_CallFunction(callable_, "(iiffff)", phase, index, x, y, force, maxForce));
    }

private:
    // Turns a call's result into the filter's answer and takes over the reference to it. There are
    // three outcomes: true, false, or nullopt when the call or the truth test raised. The truth
    // test accepts any object, so a callback that ends without a return statement gives None and
    // therefore counts as false, the same as an explicit False.
    static std::optional<bool> answer(PyObject* result) {
        if (!result) {
            // Prints the exception and clears it. The caller is engine code that cannot pass a
            // Python exception on, and one left pending would surface in some unrelated later
            // call.
            PyErr_Print();
            return std::nullopt;
        }
        // The truth value is read before the reference is dropped, since the DECREF may free the
        // object. It can itself raise, for instance from a script class's __bool__, and then gives
        // -1.
        const int truth = PyObject_IsTrue(result);
        Py_DECREF(result);
        if (truth < 0) {
            PyErr_Print();
            return std::nullopt;
        }
        return truth != 0;
    }
    PyObject* callable_;
};

GLViewImpl* createView(PyObject* args, PyObject* kwargs) {
    const char* name = nullptr;
    int width = 0, height = 0;
    // All three arguments are positional-only, as their names are empty. The name points into the
    // Python string's own storage, which the arguments keep alive for the length of this call.
    if (!parseArgs(args, kwargs, "sii", {"", "", ""}, &name, &width, &height)) {
        reportParseFailure("CGLView");
        return nullptr;
    }
    // The rectangle starts at the origin, and the integer sizes become floats for it.
    return GLViewImpl::createWithRect(name, {0, 0, static_cast<float>(width), static_cast<float>(height)}, 1.0f, false);
}

// A filter that is not callable is refused (it would fail every touch).
template <auto Set>
PyObject* setFilter(GLViewImpl& view, PyObject* callable, const char* message) {
    // None removes the filter. A value that cannot be called is only logged: no exception is
    // raised and the filter installed before stays in place. The script gets None back in every
    // case, so the log is the one sign of a refusal.
    if (callable == Py_None) {
        (view.*Set)(nullptr);
    } else if (!PyCallable_Check(callable)) {
        logError("%s", message);
    } else {
        (view.*Set)(std::make_shared<ScriptTouchFilter>(callable));
    }
    Py_RETURN_NONE;
}

// Both helpers return a new tuple of Python floats, so whole pixel sizes reach the script as
// 1280.0 rather than 1280.
PyObject* sizeTuple(dmath::Size size) { return Py_BuildValue("(ff)", size.width, size.height); }
PyObject* rectTuple(dmath::Rect rect) {
    return Py_BuildValue("(ffff)", rect.x, rect.y, rect.width, rect.height);
}

}  // namespace

PyObject* wrapGLView(GLView* view) {
    // The cast gives null both for a null view and for a view of another implementation, and
    // either one becomes None. The type's methods take a GLViewImpl, so no other kind of view may
    // be wrapped under it.
    auto* impl = dynamic_cast<GLViewImpl*>(view);
    if (!impl) Py_RETURN_NONE;
    return toPython(found(impl, &CGLViewType));
}

void defineGLViewType() {
    PyMethodDef* methods = buildTable(
        {
            V::def<"SetDesignResolutionSize", [](GLViewImpl& v, float w, float h, int policy) {
                // One zero side is enough to skip the call: (1280, 0) changes nothing, the policy
                // included, and raises no error.
                if (w != 0 && h != 0) v.setDesignResolutionSize(w, h, policy);
            }>(
                {"width, height, policy",
                 "Sets the size the game is laid out in and how it fits the window (0 exact fit, 1 no border, 2 "
                 "show all, 3 fixed height, 4 fixed width); a 0 size is ignored"}),
            V::def<"GetDesignResolutionSize", [](GLViewImpl& v) { return sizeTuple(v.getDesignResolutionSize()); },
                   "getDesignResolutionSize">({nullptr, "The size the game is laid out in (width, height)"}),
            V::def<"SetAspectRatio", [](GLViewImpl& v, int n, int d) { v.setAspectRatio(n, d); }>(
                {"numerator, denominator", "Keeps the window's width to height at that ratio when resized"}),
            V::def<"SetWindowSizeLimits", [](GLViewImpl& v, int a, int b, int c, int d) { v.setWindowSizeLimits(a, b, c, d); }>(
                {"minWidth, minHeight, maxWidth, maxHeight", "Limits the sizes the window can be resized to"}),
            V::def<"SetFrameSize", [](GLViewImpl& v, float w, float h) { v.setFrameSize(w, h); }>(
                {"width, height", "Resizes the window (in pixels)"}),
            V::def<"GetFrameSize", [](GLViewImpl& v) { return sizeTuple(v.getFrameSize()); }, "getFrameSize">(
                {nullptr, "The window's size in pixels (width, height)"}),
            V::def<"GetFrameSizeInInch", [](GLViewImpl&) { return Py_BuildValue("(ff)", 0.0f, 0.0f); },
                   "getFrameSizeInInch">({nullptr, "Answers (0, 0) (the screen's size is not known on this platform)"}),
            V::def<"SetViewPortInPoints", [](GLViewImpl& v, float x, float y, float w, float h) {
                v.setViewPortInPoints(x, y, w, h);
            }>({"x, y, width, height", "Sets the GL viewport, in design points"}),
            V::def<"GetViewPortRect", [](GLViewImpl& v) { return rectTuple(v.getViewPortRect()); }, "getViewPortRect">(
                {nullptr, "The viewport in window pixels (x, y, width, height)"}),
            V::def<"SetScissorInPoints", [](GLViewImpl& v, float x, float y, float w, float h) {
                v.setScissorInPoints(x, y, w, h);
            }>({"x, y, width, height", "Sets the GL scissor box, in design points"}),
            V::def<"GetScissorRect", [](GLViewImpl& v) {
                // Logged on each call, before the slow read, with the script's stack so that the
                // calling script line can be found.
                logError("WARNING: GLViewImpl::getScissorRect() is blocking main thead!, should not use!,py stack:\n: %s",
                         Python::GetCurStackTrace().c_str());
                return rectTuple(v.getScissorRect());
            }>({nullptr, "The GL scissor box (x, y, width, height); waits for the render thread, so slow"}),
            V::def<"GetScale", [](GLViewImpl& v) { return Py_BuildValue("(ff)", v.getScaleX(), v.getScaleY()); }>(
                {nullptr, "The scale from design points to window pixels (x, y)"}),
            V::def<"SetIMEKeyboardType", [](GLViewImpl&, int) {}>(
                {"type", "Does nothing on this platform (no on-screen keyboard)"}),
            V::def<"GetIMEKeyboardType", [](GLViewImpl&) { return 0; }, "getIMEKeyboardType">(
                {nullptr, "Answers 0 (no on-screen keyboard on this platform)"}),
            V::def<"SetIMEKeyboardAppearance", [](GLViewImpl&, int) {}>(
                {"appearance", "Does nothing on this platform (no on-screen keyboard)"}),
            V::def<"GetIMEKeyboardAppearance", [](GLViewImpl&) { return 0; }, "getIMEKeyboardAppearance">(
                {nullptr, "Answers 0 (no on-screen keyboard on this platform)"}),
            V::def<"SetIMEReturnKeyType", [](GLViewImpl&, int) {}>(
                {"type", "Does nothing on this platform (no on-screen keyboard)"}),
            V::def<"GetIMEReturnKeyType", [](GLViewImpl&) { return 0; }, "getIMEReturnKeyType">(
                {nullptr, "Answers 0 (no on-screen keyboard on this platform)"}),
            V::def<"SetIMEEnablesReturnKeyAutomatically", [](GLViewImpl&, bool) {}>(
                {"on", "Does nothing on this platform (no on-screen keyboard)"}),
            V::def<"GetIMEEnablesReturnKeyAutomatically", [](GLViewImpl&) { return true; },
                   "getIMEEnablesReturnKeyAutomatically">(
                       {nullptr, "Answers True (no on-screen keyboard on this platform)"}),
            V::def<"SetTouchFilterCallback", [](GLViewImpl& v, PyObject* callable) {
                // The setter is a template argument, so setFilter is instantiated once for this
                // one and once for the force filter. Both install the same ScriptTouchFilter
                // class; which of its two call methods runs, and so how many arguments the
                // callback gets, is up to the view.
                return setFilter<&GLView::setTouchFilterCallback>(v, callable,
                                                                   "ERROR:SetTouchFilterCallback need pass global function!");
            }>(
                {"callback",
                 "Asks callback(phase, index, x, y) about each touch point; its False drops the touch (None: no "
                 "filter)"}),
            V::def<"SetTouchForceFilterCallback", [](GLViewImpl& v, PyObject* callable) {
                return setFilter<&GLView::setTouchForceFilterCallback>(
                    v, callable, "ERROR:SetTouchForceFilterCallback need pass global function!");
            }>(
                {"callback",
                 "Asks callback(phase, index, x, y, force, maxForce) about each moving touch point; its False drops "
                 "it (None: no filter)"}),
            V::def<"SetNotUpdateChangedFrameSize", [](GLViewImpl& v, bool on) { v.setNotUpdateChangedFrameSize(on); }>(
                {"on", "Keeps the design size when the window is resized"}),
            V::def<"SendSimulateTouchEvent", [](GLViewImpl& v, unsigned char kind, unsigned int id, float x, float y) {
                v.sendSimulateTouchEvent(kind, id, x, y);
            }>(
                {"kind, id, x, y",
                 "Makes up a touch at a GL point: kind 0 begins, 1 moves, 2 ends, 3 cancels touch id (0 to 14)"}),
            V::def<"SetFullscreen", [](GLViewImpl& v) { v.setFullscreen(); }>(
                {nullptr, "Makes the window fill the screen"}),
        },
        {baseSet()});
    // Unlike wrapGLView, which wraps a view that already exists, calling the type from a script
    // goes through createView and makes a new one.
    defineType(CGLViewType, "CGLView", methods, initWith<createView>, false, true,
               "CGLView(name: str, width: int, height: int)\n"
               "A window of the size; the game's own is CDisplayLinkDirector.GetInstance().GetOpenGLView()");
}

}  // namespace engine::bindings
