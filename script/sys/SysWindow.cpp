// C_sys: the game window, the clipboard, file pickers and message boxes.
#include <cstdio>

#include "engine/base/Log.h"
#include "engine/image/Image.h"
#include "engine/window/GLViewImpl.h"
#include "platform/NotAvailable.h"
#include "script/sys/SysChatWndHook.h"
#include "script/sys/SysSupport.h"

#include <GLFW/glfw3.h>
// Last: the X11 headers define short macro names.
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>

namespace engine::Python::sys {
namespace {

// Asked for on each use and never stored, as the view may not exist yet; callers test for null.
GLViewImpl* view() { return GLViewImpl::getInstance(); }

// The game view's window; null before it exists.
GLFWwindow* gameWindow() { return view() ? view()->getWindow() : nullptr; }

// Flags of the window-position call that the scripts pass.
constexpr unsigned kNoSize = 0x1, kNoMove = 0x2, kNoZOrder = 0x4, kShowWindow = 0x40, kHideWindow = 0x80;
// The values of insertAfter that setWindowPos acts on; others leave the stacking order as it is.
constexpr int kTopMost = -1, kNotTopMost = -2;

// The video mode belongs to GLFW and must not be freed. Null when no monitor is connected, which
// callers turn into 0.
const GLFWvidmode* primaryMode()
{
    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    return monitor ? glfwGetVideoMode(monitor) : nullptr;
}

PyObject* getWindowHandle(PyObject*, PyObject*)
{
    GLFWwindow* window = gameWindow();
    // X11 window ids fit in 32 bits although the Window type is wider, so the cast below loses
    // nothing.
    Window handle = window ? glfwGetX11Window(window) : 0;
    return PyLong_FromUnsignedLong(static_cast<uint32_t>(handle));
}

PyObject* isActiveWindow(PyObject*, PyObject*)
{
    GLFWwindow* window = gameWindow();
    // Without a window the test stops early and the answer is 0.
    return flagResult(window && glfwGetWindowAttrib(window, GLFW_FOCUSED));
}

PyObject* hideWindow(PyObject*, PyObject* args, PyObject* kwargs)
{
    static const char* keywords[] = {"minimizeToTaskBar", "tip", "info", "iconName", nullptr};
    unsigned char toTaskBar = 1;
    const char *tip = "", *info = "", *icon = "";
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "|Bsss", const_cast<char**>(keywords), &toTaskBar, &tip, &info,
                                     &icon))
        return nullptr;
    // The arguments are parsed before this test, so a wrong call raises TypeError even when there
    // is no view to hide.
    if (view())
        view()->hideWindow(toTaskBar != 0, tip, info, icon);
    Py_RETURN_NONE;
}

PyObject* sendMessage(PyObject*, PyObject* args, PyObject* kwargs)
{
    // Empty names make the first three arguments positional-only; handle can also be given by
    // name.
    static const char* keywords[] = {"", "", "", "handle", nullptr};
    int message = 0, wParam = 0, lParam = 0, handle = 0;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "iii|i", const_cast<char**>(keywords), &message, &wParam, &lParam,
                                     &handle))
        return nullptr;
    platform::reportNotAvailable("window messages");
    Py_RETURN_NONE;
}

// Each flag is tested on its own, in a fixed order. Flags 0x43 with insertAfter -1 keep place and
// size (0x2 and 0x1), put the window on top because 0x4 is not set, and show it (0x40).
PyObject* setWindowPos(PyObject*, PyObject* args)
{
    GLFWwindow* window = gameWindow();
    int insertAfter = 0, x = 0, y = 0, width = 0, height = 0;
    unsigned int flags = 0;
    if (!PyArg_ParseTuple(args, "iiiiiI", &insertAfter, &x, &y, &width, &height, &flags))
        return nullptr;
    if (!window)
        Py_RETURN_NONE;
    if (!(flags & kNoMove))
        glfwSetWindowPos(window, x, y);
    // A zero or negative size is skipped even without the keep-size flag, as a window needs a
    // positive size.
    if (!(flags & kNoSize) && width > 0 && height > 0)
        glfwSetWindowSize(window, width, height);
    // GLFW has no general stacking order, only a floating attribute: -1 switches it on, -2 off.
    if (!(flags & kNoZOrder) && (insertAfter == kTopMost || insertAfter == kNotTopMost))
        glfwSetWindowAttrib(window, GLFW_FLOATING, insertAfter == kTopMost);
    if (flags & kShowWindow)
        glfwShowWindow(window);
    // Runs after the show, so with both flags set the window ends up hidden.
    if (flags & kHideWindow)
        glfwHideWindow(window);
    Py_RETURN_NONE;
}

PyObject* flashWindow(PyObject*, PyObject* args)
{
    GLFWwindow* window = gameWindow();
    unsigned char on = 0;
    if (!PyArg_ParseTuple(args, "B", &on))
        return nullptr;
    // GLFW can ask for attention but has no call to withdraw the request, so a value of 0 does
    // nothing.
    if (window && on)
        glfwRequestWindowAttention(window);
    Py_RETURN_NONE;
}

PyObject* setCaption(PyObject*, PyObject* args)
{
    GLFWwindow* window = gameWindow();
    const char* caption = nullptr;
    if (!PyArg_ParseTuple(args, "s", &caption))
        return nullptr;
    // The "s" format gives UTF-8, which is the encoding GLFW expects for titles.
    if (window)
        glfwSetWindowTitle(window, caption);
    Py_RETURN_NONE;
}

PyObject* setChatWndCaption(PyObject*, PyObject* args)
{
    const char* caption = nullptr;
    if (!PyArg_ParseTuple(args, "s", &caption))
        return nullptr;
    // The sys:: is needed: inside this unnamed namespace the plain name finds the script function
    // being defined here, which hides the outer one with the same name.
    if (sys::setChatWndCaption(caption))
        return PyLong_FromLong(1);
    engine::log("SetChatWndCaption failed, chatwnd is not in use!");
    return PyLong_FromLong(0);
}

// Position and size are turned into corners: a window at (100, 50) of 800 x 600 gives (100, 50,
// 900, 650). Without a window all four values are 0.
PyObject* getWindowRect(PyObject*, PyObject*)
{
    GLFWwindow* window = gameWindow();
    int x = 0, y = 0, width = 0, height = 0;
    if (window) {
        // GLFW reports the content area here, without the title bar and borders.
        glfwGetWindowPos(window, &x, &y);
        glfwGetWindowSize(window, &width, &height);
    }
    return Py_BuildValue("(iiii)", x, y, x + width, y + height);
}

// Answers (0, 0) when there is no primary monitor, so the script gets a tuple of two ints in
// either case.
PyObject* getMonitorResolution(PyObject*, PyObject*)
{
    const GLFWvidmode* mode = primaryMode();
    return Py_BuildValue("(ii)", mode ? mode->width : 0, mode ? mode->height : 0);
}

PyObject* getSystemMetrics(PyObject*, PyObject* args)
{
    int index = 0;
    if (!PyArg_ParseTuple(args, "i", &index))
        return nullptr;
    // The index numbers that scripts pass; any other index falls through the tests below and
    // answers 0.
    enum { kScreenWidth = 0, kScreenHeight = 1, kFullScreenWidth = 16, kFullScreenHeight = 17, kMonitors = 80 };
    const GLFWvidmode* mode = primaryMode();
    int value = 0;
    // The monitor is part of the condition, so without one the value stays 0 and mode is not read
    // through a null pointer.
    if (index == kScreenWidth && mode)
        value = mode->width;
    else if (index == kScreenHeight && mode)
        value = mode->height;
    else if ((index == kFullScreenWidth || index == kFullScreenHeight) && glfwGetPrimaryMonitor()) {
        int x = 0, y = 0, width = 0, height = 0;
        // The work area leaves out panels and task bars. On a 1920 x 1080 screen with a 40-pixel
        // panel at the bottom, index 17 gives 1040 while index 1 gives 1080.
        glfwGetMonitorWorkarea(glfwGetPrimaryMonitor(), &x, &y, &width, &height);
        value = index == kFullScreenWidth ? width : height;
    } else if (index == kMonitors) {
        // Called only for the count it writes into value; the returned array belongs to GLFW and
        // is not needed.
        glfwGetMonitors(&value);
    }
    return PyLong_FromLong(value);
}

// The arguments are not parsed, so any positional ones are accepted.
PyObject* setIcon(PyObject*, PyObject*) { return PyLong_FromLong(0); }

PyObject* getClipboardString(PyObject*, PyObject*)
{
    GLFWwindow* window = gameWindow();
    // Null when the clipboard is empty or holds something that is not text; the script then gets
    // an empty text, not an error.
    const char* text = glfwGetClipboardString(window);
    return textResult(text ? text : "");
}

PyObject* setClipboardString(PyObject*, PyObject* args)
{
    GLFWwindow* window = gameWindow();
    const char* text = nullptr;
    // "s" refuses a text with a null character inside, which the C string handed to GLFW could not
    // carry.
    if (!PyArg_ParseTuple(args, "s", &text))
        return nullptr;
    glfwSetClipboardString(window, text);
    Py_RETURN_NONE;
}

PyObject* getClipboardBitmapData(PyObject*, PyObject*)
{
    platform::reportNotAvailable("clipboard bitmaps");
    Py_RETURN_NONE;
}

// Checks the size of a raw bitmap before its bytes are read.
bool validBitmap(const char* method, int width, int height, int bitsPerPixel, Py_ssize_t dataSize)
{
    // The signs are checked first because the values are cast to unsigned types below, where a
    // negative number would turn into a huge one.
    if (width <= 0 || height <= 0 || dataSize <= 0) {
        engine::logError("ERROR : %s w=[%d], h=[%d], datasize=[%d]", method, width, height, static_cast<int>(dataSize));
        return false;
    }
    if (bitsPerPixel != 24 && bitsPerPixel != 32) {
        engine::logError("ERROR : %s bitsPerPixel=[%d]", method, bitsPerPixel);
        return false;
    }
    // Rows are counted without padding: 100 x 50 pixels need 15000 bytes at 24 bits and 20000 at
    // 32. The 64-bit product cannot overflow, since even two largest ints times 4 stay below 2 to
    // the power of 64.
    uint64_t needed = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * (bitsPerPixel / 8);
    // More data than needed is accepted, and the surplus is not read.
    if (needed > static_cast<uint64_t>(dataSize)) {
        engine::logError("ERROR : %s w=[%d], h=[%d], datasize=[%d]", method, width, height, static_cast<int>(dataSize));
        return false;
    }
    return true;
}

PyObject* setClipboardBitmapData(PyObject*, PyObject* args)
{
    int width = 0, height = 0, planes = 0, bitsPerPixel = 0;
    const char* data = nullptr;
    Py_ssize_t size = 0;
    if (!PyArg_ParseTuple(args, "iiiis#", &width, &height, &planes, &bitsPerPixel, &data, &size))
        return nullptr;
    // A bad bitmap is logged by validBitmap and a good one gets the "not available" report; the
    // answer is False in both cases.
    if (validBitmap("Py_SetClipboardBitmapData", width, height, bitsPerPixel, size))
        platform::reportNotAvailable("clipboard bitmaps");
    Py_RETURN_FALSE;
}

PyObject* saveClipboardBitmapData(PyObject*, PyObject* args)
{
    const char* path = nullptr;
    const char* data = nullptr;
    Py_ssize_t size = 0;
    // The -1 defaults stand for "not given" and would fail validBitmap, but the count test below
    // answers missing values with a clearer error.
    int width = -1, height = -1, bitsPerPixel = -1;
    if (!PyArg_ParseTuple(args, "ss#|iii", &path, &data, &size, &width, &height, &bitsPerPixel))
        return nullptr;
    // Path, data, width, height and bits per pixel make five. The format marks the last three as
    // optional so that leaving one out raises this message and not the parser's own.
    if (PyTuple_GET_SIZE(args) < 5)
        return failure("SaveClipboardBitmapData", "width, height and bits per pixel are required");
    if (!validBitmap("Py_SaveClipboardBitmapData", width, height, bitsPerPixel, size))
        Py_RETURN_NONE;
    // The image takes four bytes per pixel.
    size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    // Filled with 0xFF so that the fourth byte of each pixel is opaque when the source has only
    // three. 32-bit data overwrites all four bytes.
    std::string rgba(pixels * 4, '\xFF');
    size_t step = static_cast<size_t>(bitsPerPixel / 8);
    // Copies 3 or 4 bytes per pixel and keeps their order. At 24 bits, pixel 2 is read from bytes
    // 6 to 8 and written to bytes 8 to 10, and byte 11 stays 0xFF. validBitmap has made sure that
    // the last read stays inside data.
    for (size_t i = 0; i < pixels; ++i)
        memcpy(&rgba[i * 4], data + i * step, step);
    Image image;
    // The file is written only when the image accepts the pixels; the script gets None either way.
    if (image.initWithRawData(reinterpret_cast<const uint8_t*>(rgba.data()), rgba.size(), width, height, 8, false))
        image.saveToFile(path, bitsPerPixel == 24, 75);
    Py_RETURN_NONE;
}

PyObject* addClipboardFormatListener(PyObject*, PyObject* args)
{
    PyObject* callback = nullptr;
    long handle = 0;
    // Parsed so that a wrong call still raises TypeError. The callback is not stored, so no
    // reference to it is held after the return.
    if (!PyArg_ParseTuple(args, "O|l", &callback, &handle))
        return nullptr;
    platform::reportNotAvailable("the clipboard listener");
    return PyLong_FromLong(-1);
}

PyObject* removeClipboardFormatListener(PyObject*, PyObject* args)
{
    long handle = 0;
    if (!PyArg_ParseTuple(args, "|l", &handle))
        return nullptr;
    // Answers -1 like addClipboardFormatListener, as there is no listener to remove.
    platform::reportNotAvailable("the clipboard listener");
    return PyLong_FromLong(-1);
}

// The pickers: no dialog can be shown, so they answer as if cancelled.
PyObject* browseAndGetFilePath(PyObject*, PyObject* args, PyObject* kwargs)
{
    // title and filters are positional-only because of the empty names; pszDir and asyncCallback
    // can be given by name.
    static const char* keywords[] = {"", "", "pszDir", "asyncCallback", nullptr};
    const char *title = nullptr, *folder = nullptr;
    PyObject *filters = nullptr, *callback = nullptr;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "sO|sO", const_cast<char**>(keywords), &title, &filters, &folder,
                                     &callback))
        return nullptr;
    std::vector<std::string> filterTexts;
    // The filter texts are read only to check them: a filter argument that is not a list of str
    // raises TypeError although no dialog follows.
    if (!textsOf(filters, filterTexts, "BrowseAndGetFilePath"))
        return nullptr;
    platform::reportNotAvailable("the file picker");
    // Without a callback the script expects the path as the result, so the empty text is returned
    // directly. With one, the result is None and the empty text arrives through the callback.
    if (!callback || callback == Py_None)
        return emptyText();
    // The queued function may be copied and destroyed on another thread, so it holds a shared
    // reference and not a bare pointer. The callback runs later from the queue, and one that is
    // not callable is passed over by callAtOnce.
    std::shared_ptr<PyObject> held = shareCallback(callback);
    runOnGameThread([held] { callAtOnce(held.get(), "(s)", ""); });
    Py_RETURN_NONE;
}

PyObject* browseAndGetFolderPath(PyObject*, PyObject* args, PyObject* kwargs)
{
    static const char* keywords[] = {"", "pszDir", nullptr};
    const char *title = nullptr, *folder = nullptr;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "s|s", const_cast<char**>(keywords), &title, &folder))
        return nullptr;
    // There is no callback form here, so the empty text of a cancelled dialog is the direct
    // answer.
    platform::reportNotAvailable("the folder picker");
    return emptyText();
}

PyObject* browseAndGetSaveFilePath(PyObject*, PyObject* args, PyObject* kwargs)
{
    static const char* keywords[] = {"", "", "", "pszDir", nullptr};
    const char *title = nullptr, *extension = nullptr, *folder = nullptr;
    PyObject* filters = nullptr;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "sOs|s", const_cast<char**>(keywords), &title, &filters, &extension,
                                     &folder))
        return nullptr;
    std::vector<std::string> filterTexts;
    // The same check as in browseAndGetFilePath: only a list is accepted, since allowTuple keeps
    // its default of false.
    if (!textsOf(filters, filterTexts, "BrowseAndGetSaveFilePath"))
        return nullptr;
    platform::reportNotAvailable("the save-file picker");
    return emptyText();
}

// Message boxes: the text goes to stderr and the engine log, answered as if OK was pressed.
void showMessage(const char* title, const char* text)
{
    // The separator appears only with a title: "Save" and "done" print "Save: done", while an
    // empty title prints "done". title must not be null, as its first character is read.
    fprintf(stderr, "%s%s%s\n", title, *title ? ": " : "", text);
    engine::log("Alert: %s%s%s", title, *title ? ": " : "", text);
}

PyObject* showAlert(PyObject*, PyObject* args)
{
    const char* text = nullptr;
    if (!PyArg_ParseTuple(args, "s", &text))
        return nullptr;
    // Runs directly in the calling thread, unlike showAlertView, which queues its message.
    showMessage("", text);
    Py_RETURN_NONE;
}

PyObject* showAlertView(PyObject*, PyObject* args, PyObject* kwargs)
{
    static const char* keywords[] = {"", "", "", "", "cancelOutside", nullptr};
    const char *title = nullptr, *message = nullptr;
    PyObject *buttons = nullptr, *callback = nullptr;
    unsigned char cancelOutside = 0;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "ssOO|B", const_cast<char**>(keywords), &title, &message, &buttons,
                                     &callback, &cancelOutside))
        return nullptr;
    std::vector<std::string> labels;
    // Tested before textsOf, which would accept a list as well even with allowTuple set.
    if (!PyTuple_Check(buttons))
        return failure("ShowAlertView", "the button texts must be a tuple");
    // The labels are not shown anywhere; reading them makes an element that is not str raise
    // TypeError.
    if (!textsOf(buttons, labels, "ShowAlertView", true))
        return nullptr;
    // Stored before the function is queued, so that the function finds it. None empties the slot,
    // and then only the message is printed.
    keepCallback("g_AlertViewFunc", callback);
    // Both texts are copied into the function, because title and message point into arguments that
    // may be gone when it runs.
    runOnGameThread([title = std::string(title), message = std::string(message)] {
        showMessage(title.c_str(), message.c_str());
        // Taken out without being put back, so one stored callback is called at most once. The
        // reference now belongs to this function, which releases it after the call.
        if (PyObject* kept = takeCallback("g_AlertViewFunc")) {
            // 0 is the index of the first button; a callback that is not callable is skipped
            // without an error.
            callAtOnce(kept, "(i)", 0);
            Py_DECREF(kept);
        }
    });
    Py_RETURN_NONE;
}

}  // namespace

// Functions with a keywords parameter need both asMethod and METH_KEYWORDS. Without the flag
// Python would call them with two arguments, and kwargs would be undefined. The all-zero entry
// must stay last, as it marks the end of the table.
PyMethodDef kWindowMethods[] = {
    {"GetWindowHandle", getWindowHandle, METH_NOARGS,
     "GetWindowHandle() -> int\nThe game window's X11 window id (0 before the window exists)"},
    {"IsActiveWindow", isActiveWindow, METH_NOARGS,
     "IsActiveWindow() -> int\n1 when the game window has the keyboard focus"},
    {"HideWindow", asMethod(hideWindow), METH_VARARGS | METH_KEYWORDS,
     "HideWindow(minimizeToTaskBar: bool = True, tip: str = '', info: str = '', iconName: str = '') -> None\n"
     "Minimises the game window (there is no tray icon here)"},
    {"SendMessage", asMethod(sendMessage), METH_VARARGS | METH_KEYWORDS,
     "SendMessage(message: int, wParam: int, lParam: int, handle: int = 0) -> None\nDoes nothing on this platform"},
    {"SetWindowPos", setWindowPos, METH_VARARGS,
     "SetWindowPos(insertAfter: int, x: int, y: int, width: int, height: int, flags: int) -> None\n"
     "Moves, sizes, shows or hides the game window (flags 0x1 keep size, 0x2 keep place, 0x4 keep order, 0x40 show, 0x80 hide; insertAfter -1 on top, -2 not)"},
    {"FlashWindow", flashWindow, METH_VARARGS,
     "FlashWindow(on: bool) -> None\nAsks for the user's attention to the game window"},
    {"SetCaption", setCaption, METH_VARARGS,
     "SetCaption(caption: str) -> None\nSets the window title"},
    {"SetChatWndCaption", setChatWndCaption, METH_VARARGS,
     "SetChatWndCaption(caption: str) -> int\n"
     "Sets the title of the chat window (CChatWnd.CreateChatWnd) and answers 1 while it is open; without an open "
     "chat window it logs \"SetChatWndCaption failed, chatwnd is not in use!\" and answers 0"},
    {"GetWindowRect", getWindowRect, METH_NOARGS,
     "GetWindowRect() -> (int, int, int, int)\nThe game window's (left, top, right, bottom) on the screen"},
    {"GetMonitorResolution", getMonitorResolution, METH_NOARGS,
     "GetMonitorResolution() -> (int, int)\nThe (width, height) of the primary monitor"},
    {"GetSystemMetrics", getSystemMetrics, METH_VARARGS,
     "GetSystemMetrics(index: int) -> int\n"
     "A screen figure: 0 width, 1 height, 16 and 17 the work area's width and height, 80 the number of monitors; else 0"},
    {"SetIcon", setIcon, METH_VARARGS,
     "SetIcon(*args: object) -> int\nDoes nothing on this platform; answers 0"},
    {"GetClipboardString", getClipboardString, METH_NOARGS,
     "GetClipboardString() -> str\nThe text on the clipboard"},
    {"SetClipboardString", setClipboardString, METH_VARARGS,
     "SetClipboardString(text: str) -> None\nPuts the text on the clipboard"},
    {"GetClipboardBitmapData", getClipboardBitmapData, METH_NOARGS,
     "GetClipboardBitmapData() -> None\nDoes nothing on this platform (no clipboard images)"},
    {"SetClipboardBitmapData", setClipboardBitmapData, METH_VARARGS,
     "SetClipboardBitmapData(width: int, height: int, planes: int, bitsPerPixel: int, data: bytes) -> bool\n"
     "Does nothing on this platform (no clipboard images); answers False"},
    {"SaveClipboardBitmapData", saveClipboardBitmapData, METH_VARARGS,
     "SaveClipboardBitmapData(path: str, data: bytes, width: int, height: int, bitsPerPixel: int) -> None\n"
     "Saves raw 24- or 32-bit pixels as an image file"},
    {"AddClipboardFormatListener", addClipboardFormatListener, METH_VARARGS,
     "AddClipboardFormatListener(callback: object, handle: int = 0, /) -> int\nDoes nothing on this platform; answers -1"},
    {"RemoveClipboardFormatListener", removeClipboardFormatListener, METH_VARARGS,
     "RemoveClipboardFormatListener(handle: int = 0, /) -> int\nDoes nothing on this platform; answers -1"},
    {"BrowseAndGetFilePath", asMethod(browseAndGetFilePath), METH_VARARGS | METH_KEYWORDS,
     "BrowseAndGetFilePath(title: str, filters: list[str], pszDir: str = '', asyncCallback: object = None) -> str | None\n"
     "No file picker on this platform: answers '' (or calls asyncCallback('') and answers None)"},
    {"BrowseAndGetFolderPath", asMethod(browseAndGetFolderPath), METH_VARARGS | METH_KEYWORDS,
     "BrowseAndGetFolderPath(title: str, pszDir: str = '') -> str\nNo folder picker on this platform: answers ''"},
    {"BrowseAndGetSaveFilePath", asMethod(browseAndGetSaveFilePath), METH_VARARGS | METH_KEYWORDS,
     "BrowseAndGetSaveFilePath(title: str, filters: list[str], extension: str, pszDir: str = '') -> str\n"
     "No save-file picker on this platform: answers ''"},
    {"ShowAlert", showAlert, METH_VARARGS,
     "ShowAlert(text: str) -> None\nPrints the message to stderr and the engine log"},
    {"ShowAlertView", asMethod(showAlertView), METH_VARARGS | METH_KEYWORDS,
     "ShowAlertView(title: str, message: str, buttons: tuple[str, ...], callback: object, cancelOutside: bool = False) -> None\n"
     "Prints the message to stderr and the log, then calls callback(0) as if the first button was pressed"},
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace engine::Python::sys
