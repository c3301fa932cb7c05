// C_sys: the in-game web view through the web-view library's glue. Without the library
// nothing opens (one "not available" line); the callbacks are still kept as on every platform.
#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/window/GLViewImpl.h"
#include "platform/NotAvailable.h"
#include "script/PyJson.h"
#include "script/PyRef.h"
#include "script/sys/SysSupport.h"
#include "script/sys/WebViewSdk.h"
#include "utils/WideText.h"

namespace engine::Python::sys {
namespace {

// Names of the slots in the map behind keepCallback and takeCallback; both sides must use the same
// name to meet.
constexpr char kJsSlot[] = "g_JSCallback";
constexpr char kWebViewSlot[] = "g_WebViewCallback";
constexpr char kWebCloseSlot[] = "g_WebCloseCallback";
constexpr char kSendParamsSlot[] = "g_SendParamsToJSCallback";
// The library's message-loop work runs as a scheduler step while the view is open.
constexpr char kPumpKey[] = "web_view_pump";

struct ViewScale {
    float x = 1.0f, y = 1.0f;
};

// Factors from the script's units to window pixels. Without a GLView both are 1, so the values
// pass through unchanged.
ViewScale viewScale()
{
    auto* view = dynamic_cast<GLView*>(Director::getInstance()->getOpenGLView());
    return view ? ViewScale{view->getScaleX(), view->getScaleY()} : ViewScale{};
}

void* gameWindow()
{
    auto* view = dynamic_cast<GLViewImpl*>(Director::getInstance()->getOpenGLView());
    return view ? static_cast<void*>(view->getWindow()) : nullptr;
}

// The glue while a view is open, else null. It stops before CefSdk_InitWebProcess when there is no
// instance; only openInGameThread calls that without this test.
CefSdkManager* openView()
{
    if (!CefSdkManager::hasInstance())
        return nullptr;
    CefSdkManager* glue = CefSdkManager::CefSdk_InitWebProcess();
    return glue->getWebView() ? glue : nullptr;
}

void startPump()
{
    // The step looks the view up anew each time, so it does no work once the view is gone.
    Director::getInstance()->getScheduler()->schedule(
        [](float) {
            if (CefSdkManager* glue = openView())
                glue->doMessageLoopWork();
        },
        const_cast<char*>(kPumpKey), 0.0f, false, kPumpKey);
}

// The scheduler entry is named by the target pointer and the key together, so both must be the
// ones startPump passed. The target is only the address of kPumpKey.
void stopPump() { Director::getInstance()->getScheduler()->unschedule(kPumpKey, const_cast<char*>(kPumpKey)); }

// Page status, from any thread: the status code reaches "g_WebViewCallback" on the game thread.
void onPageStatus(int, int status)
{
    runOnGameThread([status] {
        // Taken and put back at once: the slot gets its own reference for the next status, while
        // the taken one keeps the callback alive even if the call itself replaces or empties the
        // slot.
        if (PyObject* callback = takeCallback(kWebViewSlot)) {
            keepCallback(kWebViewSlot, callback);
            // Status 200 gives (1, 200, ""), 404 gives (0, 404, "").
            callAtOnce(callback, "(BIs)", status == 200 ? 1 : 0, static_cast<unsigned>(status), "");
            Py_DECREF(callback);
        }
    });
}

// A page script's message, from any thread: parsed as JSON on the game thread for "g_JSCallback".
void onBridgeMessage(std::string text)
{
    runOnGameThread([text = std::move(text)] {
        // The same take and put back as in onPageStatus, with PyRef releasing the taken reference
        // on each way out.
        PyRef callback = PyRef::steal(takeCallback(kJsSlot));
        if (!callback)
            return;
        keepCallback(kJsSlot, callback.get());
        if (!PyCallable_Check(callback.get()))
            return;
        // A text that yields no object ends here without a call.
        PyRef value = PyRef::steal(stringToPythonDict(text));
        if (value)
            callAtOnce(callback.get(), "(O)", value.get());
    });
}

void openInGameThread(const std::string& url, const std::string& bridgeName, WebViewRect rect)
{
    CefSdkManager* glue = CefSdkManager::CefSdk_InitWebProcess();
    // The callbacks were stored before this was queued, so they remain in their slots even when
    // nothing opens.
    if (!glue->isLoaded()) {
        platform::reportNotAvailable("the web view");
        return;
    }
    void* view = glue->createWebView(gameWindow(), 0, bridgeName);
    if (!view)
        return;
    // Set before the page is presented, so the handler is in place when the page starts to send
    // messages. The pump starts last and only when a view was created.
    CefSdkManager::setBridgeHandler(onBridgeMessage);
    glue->presentGameBoard(view, GlobalFunc::AnsiToWide(url), onPageStatus);
    glue->setClientRect(view, rect);
    startPump();
}

PyObject* openWebView(PyObject*, PyObject* args, PyObject* kwargs)
{
    // The empty first name makes the url positional-only; the order of the names must match the
    // format string and the pointers after it.
    static const char* keywords[] = {"",         "posX",     "posY",     "width",       "height",         "callback",
                                     "bgColorR", "bgColorG", "bgColorB", "bgColorA",    "webCallback",    "useCache",
                                     "JSCallbackName", "needScale", "paramDict", nullptr};
    const char *url = nullptr, *jsName = "";
    float x = 0, y = 0, width = 0, height = 0;
    PyObject *callback = nullptr, *webCallback = nullptr, *params = nullptr;
    unsigned char r = 255, g = 255, b = 255, a = 255, cache = 1, scale = 1;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "s|ffffOBBBBOBsBO", const_cast<char**>(keywords), &url, &x, &y,
                                     &width, &height, &callback, &r, &g, &b, &a, &webCallback, &cache, &jsName, &scale,
                                     &params))
        return nullptr;
    keepCallback(kWebCloseSlot, nullptr);
    // The slots are filled before the open is queued, so the first message or status finds them. A
    // callback that was left out empties its slot, which keeps the callback of an earlier page
    // from getting this page's events.
    keepCallback(kJsSlot, callback);
    keepCallback(kWebViewSlot, webCallback);

    // posY counts from the bottom of the window; a width or height below 0.2 reaches the edge.
    const ViewScale s = viewScale();
    const auto win = Director::getInstance()->getWinSize();
    const float left = x * s.x;
    float w = width * s.x, h = height * s.y;
    // The test is on the scaled size. The default 0 therefore means "up to the right edge" here
    // and "up to the top edge" for the height.
    if (w < 0.2f)
        w = win.width * s.x - left;
    if (h < 0.2f)
        h = win.height * s.y - y * s.y;
    // Turns the bottom-based y into a distance from the top. With a window of 1280 x 720, scale 1
    // and posX 100, posY 50, width 0, height 300, w becomes 1180 and top 720 - (50 + 300) = 370,
    // so the rect is (100, 370, 1280, 670).
    const float top = win.height * s.y - (y * s.y + h);
    WebViewRect rect{static_cast<int>(left), static_cast<int>(top), static_cast<int>(left + w),
                     static_cast<int>(top + h)};
    // The texts are copied because url and jsName point into the call's arguments, which may be
    // gone when the function runs.
    runOnGameThread([url = std::string(url), bridge = std::string(jsName), rect] { openInGameThread(url, bridge, rect); });
    Py_RETURN_NONE;
}

PyObject* changeWebViewRect(PyObject*, PyObject* args)
{
    float x = 0, y = 0, width = 0, height = 0;
    if (!PyArg_ParseTuple(args, "ffff", &x, &y, &width, &height))
        return nullptr;
    // The rect takes corners, not a size, and y is used as given, without the turn made in
    // openWebView: at scale 1, (10, 20, 300, 200) gives (10, 20, 310, 220). Without an open view
    // the call does nothing.
    if (CefSdkManager* glue = openView()) {
        const ViewScale s = viewScale();
        glue->setClientRect(glue->getWebView(),
                            {static_cast<int>(x * s.x), static_cast<int>(y * s.y), static_cast<int>((x + width) * s.x),
                             static_cast<int>((y + height) * s.y)});
    }
    Py_RETURN_NONE;
}

PyObject* closeWebView(PyObject*, PyObject*)
{
    // Emptied even when no view is open, so a message still queued for the game thread finds no
    // callback and is dropped.
    keepCallback(kJsSlot, nullptr);
    if (CefSdkManager* glue = openView()) {
        glue->destroyWebView();
        stopPump();
    }
    Py_RETURN_NONE;
}

// The value goes to the page as JSON text (strings escaped), so it cannot break out of the
// call the library builds from it.
PyObject* sendParamsToJs(PyObject*, PyObject* args)
{
    const char* function = nullptr;
    PyObject *params = nullptr, *callback = nullptr;
    if (!PyArg_ParseTuple(args, "sOO", &function, &params, &callback))
        return nullptr;
    // Stored whether or not a view is open; None empties the slot.
    keepCallback(kSendParamsSlot, callback);
    if (CefSdkManager* glue = openView()) {
        std::string json = PyToJsonString(params);
        glue->sendParamsToJs(glue->getWebView(), GlobalFunc::AnsiToWide(function), GlobalFunc::AnsiToWide(json));
    }
    Py_RETURN_NONE;
}

}  // namespace

void shutdownWebView()
{
    keepCallback(kJsSlot, nullptr);
    // The handler is taken off before the shutdown, so the library has no way into onBridgeMessage
    // while it ends.
    CefSdkManager::setBridgeHandler(nullptr);
    CefSdkManager::shutdown();
}

// asMethod is for the functions that take keywords: they have a third parameter, which the table's
// plain function type lacks.
PyMethodDef kWebViewMethods[] = {
    {"OpenWebView", asMethod(openWebView), METH_VARARGS | METH_KEYWORDS,
     "OpenWebView(url: str, posX: float = 0, posY: float = 0, width: float = 0, height: float = 0, callback: object = None, bgColorR: int = 255, bgColorG: int = 255, bgColorB: int = 255, bgColorA: int = 255, webCallback: object = None, useCache: bool = True, JSCallbackName: str = '', needScale: bool = True, paramDict: dict = None) -> None\n"
     "Opens a page in a web view over the game (when the web-view library is present); callback(dict) gets the page's messages, webCallback(ok, status, '') its load status"},
    {"ChangeWebViewRect", changeWebViewRect, METH_VARARGS,
     "ChangeWebViewRect(x: float, y: float, width: float, height: float) -> None\nMoves and sizes the open web view"},
    {"CloseWebView", closeWebView, METH_NOARGS,
     "CloseWebView() -> None\nCloses the open web view"},
    {"SendParamsToJS", sendParamsToJs, METH_VARARGS,
     "SendParamsToJS(function: str, params: object, callback: object) -> None\n"
     "Calls the page's function of the open web view with the params as JSON"},
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace engine::Python::sys
