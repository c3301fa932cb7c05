/*
 * Lets scripts drive the game window from outside the run loop: they can run a frame, resize or
 * show the window, feed it mouse input and copy its pixels. Each function parses its arguments,
 * finds the director's current view and returns None or a value, or null with a Python exception
 * set. Work that touches OpenGL is posted to the render thread and flushed before the function
 * goes on. Without a view, the window and mouse functions do nothing, while reading pixels raises
 * an error.
 */
#include "app/ExtModule.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/Application.h"
#include "engine/base/Configuration.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/renderer/GLHeaders.h"
#include "engine/window/DefaultViewport.h"
#include "engine/window/GLViewImpl.h"
#include "script/PyRef.h"

#include <GLFW/glfw3.h>

namespace engine {
namespace {

// Counts the closing zero byte, so at most 1023 bytes of the command line are returned.
constexpr std::size_t kCommandLineBuffer = 1024;

// Null both when the director has no view and when its view is of another kind, so callers must
// test the result.
GLViewImpl* currentView() { return dynamic_cast<GLViewImpl*>(Director::getInstance()->getOpenGLView()); }

// The largest side a read-back or a resize accepts: the driver's texture limit, at least 16384.
std::uint64_t largestSide() {
    // A driver limit of 8192, or one not known yet and reported as 0, still gives 16384; a limit
    // of 32768 is used as it is.
    const int limit = Configuration::getInstance()->getMaxTextureSize();
    return limit > 16384 ? static_cast<std::uint64_t>(limit) : 16384u;
}

PyObject* detachGLViewToParent(PyObject*, PyObject*) { Py_RETURN_NONE; }

PyObject* appCommandLine(PyObject*, PyObject*) {
    const Application* application = Application::getInstance();
    std::string text = application ? application->getCommandLine() : "";
    if (text.size() >= kCommandLineBuffer) text.resize(kCommandLineBuffer - 1);
    // Up to the first zero byte, as a zeroed buffer would give it.
    text.resize(std::strlen(text.c_str()));
    // The cut at 1023 bytes can fall inside a multi-byte character; "replace" turns the broken
    // tail into a replacement mark instead of raising an error.
    return PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "replace");
}

PyObject* attachGLViewToParent(PyObject*, PyObject* args) {
    unsigned int parent = 0;
    // The argument is still parsed, so a wrong type raises an error here as it would where
    // embedding works.
    if (!PyArg_ParseTuple(args, "I", &parent)) return nullptr;
    log("AttachGLViewToParent: window embedding is not available on this platform");
    Py_RETURN_NONE;
}

PyObject* runOnce(PyObject*, PyObject*) {
    // Calls the director directly and so skips the interval test of Application::tryMainLoop: a
    // frame is run however recent the last one was.
    Director::getInstance()->mainLoop();
    Py_RETURN_NONE;
}

PyObject* getBitmap(PyObject*, PyObject* args) {
    unsigned int width = 0, height = 0;
    if (!PyArg_ParseTuple(args, "II", &width, &height)) return nullptr;
    if (width == 0 || height == 0) return PyBytes_FromStringAndSize("", 0);
    // The check comes before the allocation, so a mistaken size gives a ValueError and not a huge
    // request for memory.
    if (width > largestSide() || height > largestSide()) {
        PyErr_Format(PyExc_ValueError, "GetBitmap: %u x %u is larger than a frame can be", width, height);
        return nullptr;
    }
    // Widened to 64 bits before multiplying: 16384 x 16384 x 4 is 1,073,741,824, and larger sides
    // would overflow 32 bits.
    const std::uint64_t bytes = static_cast<std::uint64_t>(width) * height * 4;
    std::vector<std::uint8_t> pixels;
    try {
        pixels.resize(bytes);
    } catch (const std::bad_alloc&) {
        // A C++ exception must not pass through the interpreter's C code, so it becomes a
        // MemoryError.
        return PyErr_NoMemory();
    }
    GLViewImpl* view = currentView();
    if (!view || !Director::getInstance()->hasRenderThread()) {
        PyErr_SetString(PyExc_RuntimeError, "GetBitmap: there is no frame without a window and a render thread");
        return nullptr;
    }
    // Read here on the calling thread and handed to the task, which tells readFrame whether the
    // frame was swapped to the screen.
    const bool presented = !Director::getInstance()->isNotSwapBuffer();
    ThreadTaskManager* manager = ThreadTaskManager::getInstance();
    // The task refers to this function's locals, so they must stay alive until it has run; the
    // flush has to come before pixels is read or the function returns.
    manager->postRenderFlushTask(
        [&] { view->readFrame(static_cast<int>(width), static_cast<int>(height), presented, pixels.data()); });
    manager->flushRenderThread();
    // The bytes object starts uninitialised; the loops below write all of its height x rowBytes
    // bytes.
    Python::PyRef output = Python::PyRef::steal(PyBytes_FromStringAndSize(nullptr, static_cast<Py_ssize_t>(bytes)));
    if (!output) return nullptr;
    auto* out = reinterpret_cast<std::uint8_t*>(PyBytes_AS_STRING(output.get()));
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    for (std::size_t row = 0; row < height; ++row) {
        const std::uint8_t* source = pixels.data() + row * rowBytes;
        // OpenGL's rows start at the bottom and the result's at the top, so the rows are turned
        // over: with a height of 3, source row 0 goes to target row 2 and row 2 to row 0.
        std::uint8_t* target = out + (height - 1 - row) * rowBytes;
        for (std::size_t x = 0; x < width; ++x) {
            // Red and blue change places, so a pixel read as 10, 20, 30, 40 is written as 30, 20,
            // 10, 255.
            target[x * 4 + 0] = source[x * 4 + 2];
            target[x * 4 + 1] = source[x * 4 + 1];
            target[x * 4 + 2] = source[x * 4 + 0];
            target[x * 4 + 3] = 255;
        }
    }
    // Gives the reference to the caller; without release, output would drop it on the way out.
    return output.release();
}

PyObject* resizeGLView(PyObject*, PyObject* args) {
    int width = 0, height = 0, unused = 0;
    // The third argument is accepted for callers that pass it and has no effect.
    if (!PyArg_ParseTuple(args, "ii|i", &width, &height, &unused)) return nullptr;
    if (width <= 0 || height <= 0 || static_cast<std::uint64_t>(width) > largestSide() ||
        static_cast<std::uint64_t>(height) > largestSide()) {
        PyErr_Format(PyExc_ValueError, "ResizeGLView: %d x %d is not a window size", width, height);
        return nullptr;
    }
    GLViewImpl* view = currentView();
    if (!view) Py_RETURN_NONE;
    const dmath::Size client = view->getClientSize();
    // Nothing is resized when the client area already has this size. Sides in this range are exact
    // as floats, so comparing for equality is reliable.
    if (client.width != static_cast<float>(width) || client.height != static_cast<float>(height)) {
        view->setFrameSize(static_cast<float>(width), static_cast<float>(height));
        // The design size is made equal to the frame size, so one design unit is one frame unit
        // and the exact fit does not stretch the picture.
        view->setDesignResolutionSize(static_cast<float>(width), static_cast<float>(height), kExactFit);
        view->setViewPortInPoints(0, 0, static_cast<float>(width), static_cast<float>(height));
        const DefaultViewport viewport = getDefaultViewport();
        if (Director::getInstance()->hasRenderThread()) {
            ThreadTaskManager* manager = ThreadTaskManager::getInstance();
            // glViewport acts on the context of the thread that calls it, so it runs on the render
            // thread, with its own copy of the viewport.
            manager->postRenderFlushTask(
                [viewport] { glViewport(viewport.x, viewport.y, viewport.width, viewport.height); });
            manager->flushRenderThread();
        }
        view->setClientSize(width, height);
    }
    // Done even when the size was already right: each call with a view puts the window at 0, 0.
    view->moveWindow(0, 0);
    Py_RETURN_NONE;
}

PyObject* showGLView(PyObject*, PyObject* args) {
    unsigned int flag = 0;
    if (!PyArg_ParseTuple(args, "I", &flag)) return nullptr;
    if (GLViewImpl* view = currentView()) view->showWindow(flag != 0);
    Py_RETURN_NONE;
}

PyObject* enableGLView(PyObject*, PyObject* args) {
    unsigned int flag = 0;
    if (!PyArg_ParseTuple(args, "I", &flag)) return nullptr;
    log("EnableGLView: disabling a window's input is not available on this platform");
    Py_RETURN_NONE;
}

// The view for the mouse functions; a view of another kind is an error.
bool mouseView(GLViewImpl*& view) {
    // There are three outcomes: false with a Python error set for a view of another kind, true
    // with a null view when there is no window, and true with the view. Callers must test both the
    // result and the pointer.
    view = nullptr;
    DirectorView* current = Director::getInstance()->getOpenGLView();
    if (current && !dynamic_cast<GLViewImpl*>(current)) {
        PyErr_SetString(PyExc_RuntimeError, "can't cast to GLViewImpl*");
        return false;
    }
    view = GLViewImpl::getInstance();
    return true;
}

PyObject* dispatchMouseMoveEvent(PyObject*, PyObject* args, PyObject*) {
    long long x = 0, y = 0;
    if (!PyArg_ParseTuple(args, "LL", &x, &y)) return nullptr;
    GLViewImpl* view = nullptr;
    if (!mouseView(view)) return nullptr;
    // Goes through the same callback as real mouse input, so scripted moves take the path of the
    // user's own.
    if (view) view->onGLFWMouseMoveCallBack(view->getWindow(), static_cast<double>(x), static_cast<double>(y));
    Py_RETURN_NONE;
}

PyObject* dispatchMouseButtonEvent(PyObject*, PyObject* args, PyObject*) {
    int button = 0, action = 0, modifiers = 0;
    if (!PyArg_ParseTuple(args, "ii|i", &button, &action, &modifiers)) return nullptr;
    GLViewImpl* view = nullptr;
    if (!mouseView(view)) return nullptr;
    if (view) view->onGLFWMouseCallBack(view->getWindow(), button, action, modifiers);
    Py_RETURN_NONE;
}

// The functions with a third parameter are cast by way of void (*)(), which keeps the compiler
// quiet about the differing signature; their METH_KEYWORDS flag must stay, since it makes the
// interpreter pass that third argument. The null row ends the table.
PyMethodDef kMethods[] = {
    {"DetachGLViewToParent", detachGLViewToParent, METH_VARARGS,
     "DetachGLViewToParent(*args: object) -> None\nDoes nothing on this platform"},
    {"AppCmd", appCommandLine, METH_VARARGS,
     "AppCmd(*args: object) -> str\nThe program's path and its arguments, joined by spaces"},
    {"AttachGLViewToParent", attachGLViewToParent, METH_VARARGS,
     "AttachGLViewToParent(parent: int) -> None\nDoes nothing on this platform (no window embedding)"},
    {"RunOnce", runOnce, METH_VARARGS,
     "RunOnce(*args: object) -> None\nRuns one frame of the main loop at once"},
    {"GetBitmap", getBitmap, METH_VARARGS,
     "GetBitmap(width: int, height: int) -> bytes\n"
     "The frame's lower-left width x height pixels as rows of BGRA bytes from the top, the fourth byte 255; b'' for a side of 0, ValueError for one larger than a frame"},
    {"ResizeGLView", resizeGLView, METH_VARARGS,
     "ResizeGLView(width: int, height: int, unused: int = 0, /) -> None\n"
     "Resizes the game window, its view and its design size to width x height; ValueError for a side below 1"},
    {"ShowGLView", showGLView, METH_VARARGS,
     "ShowGLView(show: int) -> None\nShows (not 0) or hides the game window"},
    {"EnableGLView", enableGLView, METH_VARARGS,
     "EnableGLView(enable: int) -> None\nDoes nothing on this platform"},
    {"DispatchMouseMoveEvent", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(dispatchMouseMoveEvent)),
     METH_VARARGS | METH_KEYWORDS,
     "DispatchMouseMoveEvent(x: int, y: int) -> None\nMoves the mouse to the window point (pixels from the top left, y down) as if the user did"},
    {"DispatchMouseButtonEvent", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(dispatchMouseButtonEvent)),
     METH_VARARGS | METH_KEYWORDS,
     "DispatchMouseButtonEvent(button: int, action: int, modifiers: int = 0) -> None\n"
     "Presses (action 1) or releases (0) a mouse button (0 left, 1 right) at the last point moved to, as if the user did: a touch"},
    {nullptr, nullptr, 0, nullptr},
};

// The size of -1 says that the module keeps no state per interpreter.
PyModuleDef kModule = {PyModuleDef_HEAD_INIT, "C_ext", nullptr, -1, kMethods, nullptr, nullptr, nullptr, nullptr};

}  // namespace
}  // namespace engine

PyObject* PyInit_C_ext() { return PyModule_Create(&engine::kModule); }
