/*
 * Lets Python scripts open and drive the chat side window through the CChatWnd type. Script
 * arguments are parsed into C values, handed to ChatWnd, and the results go back as Python
 * objects. CreateChatWnd is the way in and ties the one window to one wrapper; later calls find
 * the window again through that wrapper. Methods run through quietly answer None once the window
 * is gone, while those built with the Methods helper receive a ChatWnd reference.
 * defineChatWndType has to run before the first open, because the wrapper is allocated from the
 * type object it fills.
 */
#include "bindings/ChatWndBindings.h"

#include "bindings/BindingTypes.h"
#include "engine/2d/Node.h"
#include "engine/base/Log.h"
#include "engine/window/GLViewImpl.h"
#include "script/StackTrace.h"
#include "windows/ChatWnd.h"

namespace engine::bindings {
namespace {

PyTypeObject g_chatWnd = blankTypeObject("CChatWnd", 0);

using W = Methods<ChatWnd, "ChatWnd">;

// The chat window is one object: every successful call answers its one wrapper (the reference
// a repeated open takes is given back, the wrapper already holds one).
PyObject* createChatWnd(PyTypeObject*, PyObject* args, PyObject* kwargs) {
    // These initial values stand for whatever optional arguments the script leaves out, so a call
    // with only a listener and a width asks for window type 0, position 0 (left) and distance 0.
    PyObject* listener = nullptr;
    int width = 0, height = 0, maxWidth = 0, distance = 0;
    // The parser writes through raw pointers, so each variable's size must match its format
    // letter: one byte for B, an int for i. Change a type here and its letter together, or the
    // parser overwrites neighbouring memory.
    unsigned char windowType = 0, positionType = 0, near = 0;
    if (!parseArgs(args, kwargs, "Oi|iBBiBi",
                   {"", "", "height", "wndType", "wndPosType", "maxWidth", "isNearParentWithoutBoarder",
                    "distanceToParent"},
                   &listener, &width, &height, &windowType, &positionType, &maxWidth, &near, &distance))
        return nullptr;
    GLViewImpl* view = GLViewImpl::getInstance();
    // Window type 0 takes the game window's frame height even if a height was given:
    // CreateChatWnd(listener, 300, 500) leaves the type at 0, so 500 is replaced. With type 1 the
    // 500 stays. While there is no view, the height goes on as parsed.
    if ((height == 0 || windowType == 0) && view) height = static_cast<int>(view->getFrameSize().height);
    // Has to be read before the open below, since afterwards a window opened just now could not be
    // told from one that was already there.
    const bool repeated = ChatWnd::isShowing();
    ChatWnd* chat = ChatWnd::CreateChatWnd(listener == Py_None ? nullptr : listener, width, height, windowType,
                                           positionType, maxWidth, near != 0, distance);
    // Failing to open is no Python exception: the script's call stack goes to the log and the
    // caller gets None, so scripts must test the result before using it.
    if (!chat) {
        logError("ERROR:ChatWnd_CreateChatWnd failed!, py stack:\n: %s", Python::GetCurStackTrace().c_str());
        Py_RETURN_NONE;
    }
    // The window already has its wrapper, so that same object is answered and scripts can compare
    // results by identity. Two counts are kept apart here: release gives back the engine reference
    // taken by a repeated open, while Py_INCREF makes the new Python reference that the caller
    // will own.
    if (auto* wrapper = static_cast<PyObject*>(chat->getPyObject())) {
        if (repeated) chat->release();
        Py_INCREF(wrapper);
        return wrapper;
    }
    PyObject* wrapper = Python::PyRefObject_alloc(&g_chatWnd, false);
    if (!wrapper) return nullptr;
    // No wrapper exists yet, so the new one is tied to the window, and the next open finds it
    // through getPyObject. The last argument is true only when this call opened the window, and
    // false when the window was already showing.
    Python::linkWrapper(reinterpret_cast<Python::PyRefObject*>(wrapper), chat, !repeated);
    return wrapper;
}

// Neither parameter is read: the window is closed through a static call, so it makes no difference
// whether the wrapper used for the call still has a live window.
PyObject* destroyChatWnd(PyObject*, PyObject*) {
    ChatWnd::DestroyChatWnd();
    Py_RETURN_NONE;
}

// The methods that answer a dead wrapper quietly.
template <class F>
PyObject* quietly(PyObject* self, F&& call) {
    // The window can be closed while scripts still hold the wrapper, so the lookup is made afresh
    // on each call and its result is not kept. The callers parse their arguments first, which
    // means a wrong argument raises even on a dead wrapper; only a well-formed call is answered
    // with None.
    ChatWnd* chat = engineObject<ChatWnd>(self);
    if (!chat) Py_RETURN_NONE;
    return call(*chat);
}

// Registered in the table as a plain METH_VARARGS function, so it receives the bare wrapper and
// does its own lookup through quietly. The lambda may capture width by reference because quietly
// calls it before returning.
PyObject* setMinWidth(PyObject* self, PyObject* args) {
    int width = 0;
    if (!PyArg_ParseTuple(args, "i", &width)) return nullptr;
    return quietly(self, [&](ChatWnd& chat) {
        chat.setMinWidth(width);
        Py_RETURN_NONE;
    });
}

PyObject* setMaxWidth(PyObject* self, PyObject* args) {
    int width = 0;
    if (!PyArg_ParseTuple(args, "i", &width)) return nullptr;
    return quietly(self, [&](ChatWnd& chat) {
        chat.setMaxWidth(width);
        Py_RETURN_NONE;
    });
}

PyObject* setUseCaptureImage(PyObject* self, PyObject* args) {
    // The B format stores an int's low byte, so False gives 0, True gives 1, and a non-zero byte
    // counts as on.
    unsigned char on = 0;
    if (!PyArg_ParseTuple(args, "B", &on)) return nullptr;
    return quietly(self, [&](ChatWnd& chat) {
        chat.setUseCaptureImage(on != 0);
        Py_RETURN_NONE;
    });
}

PyObject* syncWithMainWnd(PyObject* self, PyObject*) {
    return quietly(self, [](ChatWnd& chat) {
        // Scripts have no say in these four arguments; a placement asked for by hand always passes
        // zeros and false.
        chat.syncWithMainWnd(0, 0, false, false);
        Py_RETURN_NONE;
    });
}

PyObject* setAutoSync(PyObject* self, PyObject* args) {
    unsigned char on = 0;
    if (!PyArg_ParseTuple(args, "B", &on)) return nullptr;
    return quietly(self, [&](ChatWnd& chat) {
        chat.setAutoSync(on != 0);
        Py_RETURN_NONE;
    });
}

PyObject* getWndPixelData(PyObject* self, PyObject* args) {
    int count = 0;
    if (!PyArg_ParseTuple(args, "i", &count)) return nullptr;
    return quietly(self, [&](ChatWnd& chat) -> PyObject* {
        const std::vector<int> values = chat.getWndPixelData(count);
        // An empty result becomes None and not an empty list, so scripts have to check for None
        // before indexing.
        if (values.empty()) Py_RETURN_NONE;
        PyObject* list = PyList_New(static_cast<Py_ssize_t>(values.size()));
        // The list test in the loop condition covers a failed PyList_New: nothing is written and
        // null is returned with Python's error set. PyList_SET_ITEM takes over the reference of
        // each new int and suits only a fresh list, as it does not release what a slot held
        // before.
        for (std::size_t i = 0; list && i < values.size(); ++i)
            PyList_SET_ITEM(list, static_cast<Py_ssize_t>(i), PyLong_FromLong(values[i]));
        return list;
    });
}

PyObject* setRoot(ChatWnd& chat, PyObject* args, PyObject*) {
    PyObject* object = nullptr;
    if (!PyArg_ParseTuple(args, "O", &object)) return nullptr;
    Node* node = object == Py_None ? nullptr : engineObject<Node>(object);
    // None and a wrapper without a live node both end up as a null node, and only this check tells
    // them apart. Without it, passing a dead node would silently empty the window just as None
    // does.
    if (object != Py_None && !node) {
        PyErr_SetString(PyExc_TypeError, "SetRoot: the root must be a live node or None");
        return nullptr;
    }
    chat.setRoot(node);
    Py_RETURN_NONE;
}

PyObject* setCursor(ChatWnd& chat, PyObject* args, PyObject*) {
    int type = 0;
    const char* path = nullptr;
    if (!PyArg_ParseTuple(args, "i|s", &type, &path)) return nullptr;
    return PyLong_FromUnsignedLong(static_cast<unsigned>(chat.setCursor(type)));
}

PyObject* getWidthAndHeight(ChatWnd& chat, PyObject* args, PyObject*) {
    // Raw methods get the argument tuple unparsed, so the empty format is what makes a call with
    // surplus arguments raise a TypeError.
    if (!PyArg_ParseTuple(args, "")) return nullptr;
    return Py_BuildValue("(ii)", chat.getClientWidth(), chat.getClientHeight());
}

}  // namespace

void defineChatWndType() {
    // The entries here are joined with the shared base set. Plain entries carry their own flags
    // and a doc text beginning with the signature, while the W entries are given their parts
    // separately; a function must keep the parameter list its kind of entry expects.
    PyMethodDef* methods = buildTable(
        {
            W::statik<"CreateChatWnd", createChatWnd>(
                {"listener: object, width: int, height: int = 0, wndType: int = 0, wndPosType: int = 0, maxWidth: "
                 "int = 0, isNearParentWithoutBoarder: bool = False, distanceToParent: int = 0 -> CChatWnd",
                 "Opens the chat side window beside the game window (height 0: the game window's) and answers it, "
                 "or None when it cannot be opened"}),
            {"DestroyChatWnd", destroyChatWnd, METH_NOARGS, "DestroyChatWnd() -> None\nCloses the chat side window"},
            W::def<"SetEventListner", [](ChatWnd& c, PyObject* listener) { c.setEventListner(listener); }>(
                {"listener", "Sets the object told of the chat window's events, called as the type's entry says (None: "
                             "nobody)"}),
            W::raw<"SetRoot", setRoot>(
                {"root: engine object or None -> None",
                 "Shows a node in the chat window in place of the one shown so far (None: nothing)"}),
            W::raw<"SetCursor", setCursor>(
                {"type: int, path: str = '' -> int",
                 "Sets the chat window's cursor (1 and 2: the built-in animated ones, others: none); answers 0 when "
                 "done"}),
            W::def<"PostMessage", [](ChatWnd& c, int message, int wParam, int lParam) { c.postMessage(message, wParam, lParam); }>(
                {"message, wParam, lParam",
                 "Sends the chat window a message: 0 shows (wParam not 0, lParam the size) or hides it, 1 reports "
                 "its position to windowsmessage.WndPos, 2 moves it to (wParam, lParam)"}),
            W::def<"SetShow", [](ChatWnd& c, bool show) { c.setShow(show); }>(
                {"show", "Shows the chat window beside the game window, or hides it"}),
            {"SetMinWidth", setMinWidth, METH_VARARGS,
             "SetMinWidth(width: int) -> None\n"
             "Sets the chat window's least width"},
            {"SetMaxWidth", setMaxWidth, METH_VARARGS,
             "SetMaxWidth(width: int) -> None\n"
             "Sets the chat window's greatest width (100 or more)"},
            W::def<"SetPosType", [](ChatWnd& c, unsigned char side) { c.setPosType(side); }>(
                {"side", "Places the chat window on a side of the game window (0 left, 1 right, 2 above, 3 below)"}),
            W::raw<"GetWidthAndHeight", getWidthAndHeight>({"-> (int, int)", "The size of the chat window's inside"}),
            {"SetUseCaptureImage", setUseCaptureImage, METH_VARARGS,
             "SetUseCaptureImage(on: bool) -> None\n"
             "Shows the chat window as a copied picture instead of drawing it directly"},
            {"SyncWithMainWnd", syncWithMainWnd, METH_NOARGS,
             "SyncWithMainWnd() -> None\n"
             "Places the chat window beside the game window again"},
            {"SetAutoSyncWhenMainWndMove", setAutoSync, METH_VARARGS,
             "SetAutoSyncWhenMainWndMove(on: bool) -> None\n"
             "Moves the chat window along whenever the game window moves"},
            {"GetWndPixelData", getWndPixelData, METH_VARARGS,
             "GetWndPixelData(count: int) -> list\n"
             "The red, green and blue values of count pixels spread over the chat window (a list of 3 * count ints), "
             "or None"},
        },
        {baseSet()});
    // This text is where scripts learn the listener's method names, argument order and value
    // ranges, so it has to change together with the events the window reports.
    defineType(g_chatWnd, "CChatWnd", methods, emptyInit, false, true,
               "CChatWnd.CreateChatWnd(listener, width, ...)\n"
               "The chat side window beside the game window. Its listener (any object, held weakly: keep it) is "
               "called with each of these methods it has: OnPosOrSizeChanged(side, width, height) after each "
               "placement (side 0 left, 1 right, 2 above, 3 below; the inside's size in pixels); "
               "OnMouseEvent(kind, button, x, y, direction, steps) with kind 1 press, 2 release, 3 move, 4 wheel, "
               "button 0 left, 1 right, 2 middle (a move: the held button, else 0; the wheel: 2), x and y floats, "
               "pixels from the chat window's lower-left corner (the wheel: 0 and the window's height), direction "
               "0 for a wheel turned away from the user and 1 towards, steps the wheel's whole notches as a float, "
               "at most 9 a turn with the rest carried over (0 and 0 for the other kinds); OnKeyEvent(down, code) "
               "with down 1 pressed and 0 released and code the negated Windows virtual key (B -66, Left Alt -164), "
               "positive for a release while Alt is held; OnChar(code) with the negated character (b -98), never for Enter or Backspace, which come "
               "only as OnKeyEvent(1, -13) and OnKeyEvent(1, -8); "
               "OnIMECharInput(code) with the negated virtual key of a key the input method takes. The chat window "
               "opens with the keyboard focus: typed keys reach its listener and not the game's keyboard listeners "
               "(they hear only the focus code 209) until the game window takes the focus back, and the pointer "
               "moving over the chat window while the game has the focus gives it to the chat window again");
}

}  // namespace engine::bindings
