// C_sys: connectivity, addresses and host lookup, links, the game board,
// download queues, advance-sprite configurations, label and font settings.
#include <algorithm>
#include <map>
#include <thread>

#include "engine/base/Log.h"
#include "platform/NetInfo.h"
#include "platform/NotAvailable.h"
#include "platform/OpenUrl.h"
#include "script/PyRef.h"
#include "script/sys/HostHelpers.h"
#include "script/sys/SysDownloadHooks.h"
#include "script/sys/SysSupport.h"

namespace engine::Python::sys {
namespace {

// Gives scripts the network state, addresses and host lookups, opens web links in the system
// browser, and takes requests for the game board, download queues and font names. Callbacks are
// mostly kept in named slots and taken out again when their moment comes, so calls that use the
// same slot replace each other's callback. Both download methods check their lists into one
// request, which goes to the registered starter or, without one, to a path that reports failure to
// the script. Lookups that wait release the GIL meanwhile.
PyObject* isConnected(PyObject*, PyObject*) { return flagResult(platform::hasNetworkConnection()); }

PyObject* getMac(PyObject*, PyObject*) { return textResult(GlobalFunc::GetMACAddress()); }

PyObject* getLocalIp(PyObject*, PyObject*)
{
    // Declared ahead of the macros because they open and close a block of their own. Between them
    // no Python function may be called, so the log and the result wait until the GIL is held
    // again. A failed lookup gives an empty text, not an exception.
    std::string address;
    Py_BEGIN_ALLOW_THREADS
    address = GlobalFunc::GetLocalIP();
    Py_END_ALLOW_THREADS
    if (address.empty())
        engine::log("win32-->Get IP addr failed!");
    return textResult(address);
}

PyObject* getHostByName(PyObject*, PyObject* args)
{
    const char* host = nullptr;
    if (!PyArg_ParseTuple(args, "s", &host))
        return nullptr;
    std::string address;
    // The host text belongs to the argument tuple, which the caller holds for the whole call, so
    // the pointer stays valid while other Python threads run.
    Py_BEGIN_ALLOW_THREADS
    address = GlobalFunc::GetHostIPByName(host, false);
    Py_END_ALLOW_THREADS
    return textResult(address);
}

PyObject* getHostByNameAsync(PyObject*, PyObject* args)
{
    const char* host = nullptr;
    PyObject* callback = nullptr;
    if (!PyArg_ParseTuple(args, "sO", &host, &callback))
        return nullptr;
    // Host and callback are borrowed from the arguments and may be gone once this method returns,
    // so the helper has to take its own hold on them before the lookup moves to the background.
    GlobalFunc::GetHostIPByNameAsync(host, callback);
    Py_RETURN_NONE;
}

PyObject* getUniqueIdentifier(PyObject*, PyObject* args)
{
    PyObject* callback = nullptr;
    if (!PyArg_ParseTuple(args, "O", &callback))
        return nullptr;
    keepCallback("g_GetUniqueIdentifierCallback", callback);
    std::string identifier = GlobalFunc::GetMacIdentifier();
    // The callback runs before GetUniqueIdentifier returns. takeCallback hands over a reference,
    // which is why it is released after the call.
    if (PyObject* kept = takeCallback("g_GetUniqueIdentifierCallback")) {
        callAtOnce(kept, "(Bs)", 1, identifier.c_str());
        Py_DECREF(kept);
    }
    Py_RETURN_NONE;
}

// Only http and https links are opened, by xdg-open without a shell, from the game thread's
// queue; the answer is 1 whether or not the browser starts.
void openLinkLater(const std::string& url)
{
    if (!platform::isWebUrl(url)) {
        engine::logError("ERROR: OpenUrl only opens http and https links: %s", url.c_str());
        return;
    }
    // The address is captured as a copy: by the time the task runs, OpenUrl has returned and the
    // script's text may be freed.
    runOnGameThread([url] {
        if (!platform::openWebUrl(url))
            engine::logError("ERROR: OpenUrl could not start xdg-open for %s", url.c_str());
    });
}

PyObject* openUrl(PyObject*, PyObject* args, PyObject* kwargs)
{
    // An empty name makes a parameter positional-only, so OpenUrl(url=...) raises TypeError. Here
    // and in the lists below there must be one name for each format unit, in the same order, with
    // a null at the end. notTransChar is accepted but has no effect.
    static const char* keywords[] = {"", "notTransChar", nullptr};
    const char *url = nullptr, *notTransChar = "";
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "s|s", const_cast<char**>(keywords), &url, &notTransChar))
        return nullptr;
    openLinkLater(url);
    return PyLong_FromLong(1);
}

// The slots that OpenUrlInApp empties before it opens a link. OpenZQGameBoard uses them too, so a
// g_JSCallback it kept is dropped by the next OpenUrlInApp.
constexpr const char* kWebCallbacks[] = {"g_WebCloseCallback", "g_JSCallback", "g_WebViewCallback"};

// Opens the link at once on the calling thread instead of queueing it as OpenUrl does. The browser
// is a separate program whose closing is not watched, so the close callback runs straight away,
// also when the link was refused or the browser did not start. The size, bar and cache options are
// parsed and then ignored.
PyObject* openUrlInApp(PyObject*, PyObject* args, PyObject* kwargs)
{
    static const char* keywords[] = {"",           "width",    "height",   "useNavBar",       "useToolBar", "backgroundFPS",
                                     "closeCallback", "useProgress", "portrait", "hideCloseButton", "useCache",   nullptr};
    const char* url = nullptr;
    float width = 0, height = 0;
    // The B format writes exactly one unsigned char, so these cannot be bool or int. True arrives
    // as 1.
    unsigned char navBar = 1, toolBar = 1, progress = 0, portrait = 0, hideClose = 0, cache = 1;
    int backgroundFps = 10;
    PyObject* closeCallback = nullptr;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "s|ffBBiOBBBB", const_cast<char**>(keywords), &url, &width, &height,
                                     &navBar, &toolBar, &backgroundFps, &closeCallback, &progress, &portrait,
                                     &hideClose, &cache))
        return nullptr;
    // Must come before the new close callback is kept, since it empties that slot as well.
    for (const char* slot : kWebCallbacks)
        keepCallback(slot, nullptr);
    keepCallback("g_WebCloseCallback", closeCallback);
    if (platform::isWebUrl(url)) {
        if (!platform::openWebUrl(url))
            engine::logError("ERROR: OpenUrlInApp could not start xdg-open for %s", url);
    } else {
        engine::logError("ERROR: OpenUrlInApp only opens http and https links: %s", url);
    }
    if (PyObject* close = takeCallback("g_WebCloseCallback")) {
        callAtOnce(close, "()");
        Py_DECREF(close);
    }
    Py_RETURN_NONE;
}

// The game board only keeps its callbacks on this platform.
PyObject* sendParamsToGameBoardJs(PyObject*, PyObject* args)
{
    const char* function = nullptr;
    PyObject *params = nullptr, *callback = nullptr;
    // The function must be a text, while params may be any object; neither is used afterwards.
    if (!PyArg_ParseTuple(args, "sOO", &function, &params, &callback))
        return nullptr;
    keepCallback("g_SendParamsToJSCallback", callback);
    Py_RETURN_NONE;
}

PyObject* openZqGameBoard(PyObject*, PyObject* args, PyObject* kwargs)
{
    static const char* keywords[] = {"",     "closeCallback", "isOtherURL", "callback", "posX",
                                     "posY", "width",         "height",     "paramDict", nullptr};
    const char* url = nullptr;
    PyObject *closeCallback = nullptr, *callback = nullptr, *params = nullptr;
    unsigned char otherUrl = 0;
    float x = 0, y = 0, width = 0, height = 0;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "s|OBOffffO", const_cast<char**>(keywords), &url, &closeCallback,
                                     &otherUrl, &callback, &x, &y, &width, &height, &params))
        return nullptr;
    // Empties what an earlier OpenUrlInApp may have left, then keeps the board's own two
    // callbacks. They are held until another call replaces them or the module's state is released
    // at the interpreter's end.
    keepCallback("g_WebCloseCallback", nullptr);
    keepCallback("g_WebViewCallback", nullptr);
    keepCallback("g_GameBoardCloseCallback", closeCallback);
    keepCallback("g_JSCallback", callback);
    Py_RETURN_NONE;
}

// The queue's checks: a list of URL texts and names. Answers false with the error set.
bool downloadQueue(const char* method, PyObject* urls, PyObject* names, std::vector<std::string>& urlTexts,
                   std::vector<std::string>& nameTexts)
{
    // Only a real list passes; a tuple of URLs raises an error.
    if (!PyList_Check(urls)) {
        failure(method, "the URLs must be a list");
        return false;
    }
    if (!textsOf(urls, urlTexts, method))
        return false;
    // Names are optional: a missing argument, None or any other non-list counts as no names and
    // succeeds. Only a list whose contents textsOf refuses makes the call fail. The null test
    // comes first because PyList_Check reads the object.
    return !names || !PyList_Check(names) || textsOf(names, nameTexts, method);
}

// Without the network layer the queue ends at once the way a failed queue does, with the first
// file's failure and then the end of the queue, so scripts waiting on it go on.
void failDownloadQueue(const DownloadQueueRequest& request)
{
    keepCallback("g_DLFinishCallBack", request.onFinish);
    keepCallback("g_DLAllFinishCallBack", request.onAllFinish);
    keepCallback("g_DLFailedCallBack", request.onFailed);
    keepCallback("g_ProgressCallBack", request.onProgress);
    platform::reportNotAvailable("downloading");
    // Copied out now because the request is a local of the calling method and is gone when the
    // queued task runs.
    std::string first = request.fileNames.empty() ? std::string() : request.fileNames.front();
    bool hasUrl = !request.urls.empty();
    runOnGameThread([first, hasUrl] {
        // All four are taken before any is called, so a callback that starts a new queue can fill
        // the slots without this task taking the new callbacks. The finish and progress callbacks
        // are taken only to release them.
        PyRef failedCallback = PyRef::steal(takeCallback("g_DLFailedCallBack"));
        PyRef allFinishCallback = PyRef::steal(takeCallback("g_DLAllFinishCallBack"));
        PyRef finishCallback = PyRef::steal(takeCallback("g_DLFinishCallBack"));
        PyRef progressCallback = PyRef::steal(takeCallback("g_ProgressCallBack"));
        // For two URLs named a.bin and b.bin the script gets failed("a.bin", "downloading is not
        // available", -1) once, then allFinish(); b.bin gets no call of its own. An empty URL list
        // leads straight to allFinish(). The l format reads a long, hence -1L.
        if (hasUrl && failedCallback)
            callAtOnce(failedCallback.get(), "(ssl)", first.c_str(), "downloading is not available", -1L);
        if (allFinishCallback)
            callAtOnce(allFinishCallback.get(), "()");
    });
}

void startDownloadQueue(DownloadQueueRequest& request, PyObject* finish, PyObject* allFinish, PyObject* failed,
                        PyObject* progress)
{
    // Surplus names are cut off as well: two URLs with three names keep the first two.
    request.fileNames.resize(request.urls.size());  // one name per URL, empty for the missing ones
    request.onFinish = finish;
    request.onAllFinish = allFinish;
    request.onFailed = failed;
    request.onProgress = progress;
    // Looked up for every queue, so a starter registered later serves the next call. The request
    // lives only as long as the calling method, so whatever a starter needs afterwards it must
    // copy.
    if (DownloadQueueStarter starter = downloadQueueStarter())
        starter(request);
    else
        failDownloadQueue(request);
}

PyObject* downLoadByQueue(PyObject*, PyObject* args, PyObject* kwargs)
{
    static const char* keywords[] = {"", "", "", "", "", "", "fileNameList", "headerList", "ip", "maxSpeed", nullptr};
    PyObject *urls = nullptr, *finish = nullptr, *allFinish = nullptr, *failed = nullptr, *progress = nullptr;
    PyObject *names = nullptr, *headers = nullptr;
    const char *folder = nullptr, *ip = "";
    long maxSpeed = -1;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "OOOOOs|OOsl", const_cast<char**>(keywords), &urls, &finish,
                                     &allFinish, &failed, &progress, &folder, &names, &headers, &ip, &maxSpeed))
        return nullptr;
    DownloadQueueRequest request;
    // Checked before any callback is kept, so a refused call leaves the slots of an earlier queue
    // as they were.
    if (!downloadQueue("DownLoadByQueue", urls, names, request.urls, request.fileNames))
        return nullptr;
    std::vector<std::string> headerTexts;
    // Treated like the names: anything but a list is ignored, while a list with unusable contents
    // raises.
    if (headers && PyList_Check(headers) && !textsOf(headers, headerTexts, "DownLoadByQueue"))
        return nullptr;
    // Empty lines are left out: "A: 1", "" and "B: 2" give two headers.
    for (std::string& line : headerTexts)
        if (!line.empty())
            request.headers.push_back(std::move(line));
    request.folder = folder;
    request.fallbackHost = ip;
    request.maxSpeed = maxSpeed;
    startDownloadQueue(request, finish, allFinish, failed, progress);
    Py_RETURN_NONE;
}

PyObject* downLoadByQueueBackground(PyObject*, PyObject* args, PyObject* kwargs)
{
    // The twelve empty names stand for the twelve required arguments, flag and five texts
    // included, so a script cannot leave those out although they are dropped. Headers and maxSpeed
    // are not set here and keep the request's own defaults.
    static const char* keywords[] = {"", "", "", "", "", "", "", "", "", "", "", "", "fileNameList", "ip", nullptr};
    PyObject *urls = nullptr, *finish = nullptr, *allFinish = nullptr, *failed = nullptr, *progress = nullptr;
    PyObject* names = nullptr;
    const char *folder = nullptr, *t1 = nullptr, *t2 = nullptr, *t3 = nullptr, *t4 = nullptr, *t5 = nullptr, *ip = "";
    unsigned char flag = 0;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "OOOOOsBsssss|Os", const_cast<char**>(keywords), &urls, &finish,
                                     &allFinish, &failed, &progress, &folder, &flag, &t1, &t2, &t3, &t4, &t5, &names,
                                     &ip))
        return nullptr;
    DownloadQueueRequest request;
    if (!downloadQueue("DownLoadByQueueBackground", urls, names, request.urls, request.fileNames))
        return nullptr;
    request.folder = folder;
    request.fallbackHost = ip;
    startDownloadQueue(request, finish, allFinish, failed, progress);
    Py_RETURN_NONE;
}

// Holds plain C++ strings and no Python objects, so the table outlives an interpreter restart.
std::map<std::string, std::string>& fontNameMap()
{
    static std::map<std::string, std::string> map;
    return map;
}

PyObject* setFontNameMap(PyObject*, PyObject* args)
{
    PyObject* dictionary = nullptr;
    if (!PyArg_ParseTuple(args, "O!", &PyDict_Type, &dictionary))
        return nullptr;
    // Collected separately and moved in at the end, so a bad entry leaves the previous table
    // whole.
    std::map<std::string, std::string> names;
    PyObject *key = nullptr, *value = nullptr;
    // PyDict_Next lends its keys and values without a new reference and needs the dictionary
    // unchanged during the loop. The position starts at 0 and is advanced by the call itself.
    for (Py_ssize_t at = 0; PyDict_Next(dictionary, &at, &key, &value);) {
        const char* from = PyUnicode_Check(key) ? PyUnicode_AsUTF8(key) : nullptr;
        const char* to = PyUnicode_Check(value) ? PyUnicode_AsUTF8(value) : nullptr;
        if (!from || !to)
            return PyErr_Occurred() ? nullptr : failure("SetFontNameMap", "keys and values must be texts");
        names[from] = to;
    }
    // Replaces the whole table rather than merging into it. An empty dictionary therefore clears
    // it, and GetFontNameMap answers None again.
    fontNameMap() = std::move(names);
    Py_RETURN_NONE;
}

PyObject* getFontNameMap(PyObject*, PyObject*)
{
    if (fontNameMap().empty())
        Py_RETURN_NONE;
    // A new dictionary for each call, so a script that changes it does not touch the stored table.
    // The map is not empty here, so the check in the loop also catches a dictionary that could not
    // be made.
    PyRef dictionary = PyRef::steal(PyDict_New());
    for (const auto& [from, to] : fontNameMap()) {
        PyRef value = PyRef::steal(textResult(to));
        if (!dictionary || !value || PyDict_SetItemString(dictionary.get(), from.c_str(), value.get()) != 0)
            return nullptr;
    }
    return dictionary.release();
}

// Nothing is looked up; key and table are only checked to be texts. GetLocalizedString("ok", "OK")
// gives "OK", and the key alone gives an empty text.
PyObject* getLocalizedString(PyObject*, PyObject* args, PyObject* kwargs)
{
    static const char* keywords[] = {"", "defaultValue", "tableName", nullptr};
    const char *key = nullptr, *defaultValue = "", *table = "";
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "s|ss", const_cast<char**>(keywords), &key, &defaultValue, &table))
        return nullptr;
    return textResult(defaultValue);
}

}  // namespace

// One function serves the first three names, so GetNetworkType tells only connected or not, never
// the kind of network. Functions with a kwargs parameter go through asMethod and need
// METH_KEYWORDS; without that flag Python would call them with two arguments instead of three.
PyMethodDef kNetworkMethods[] = {
    {"IsEnableWIFI", isConnected, METH_NOARGS,
     "IsEnableWIFI() -> int\n1 when the machine has a network connection"},
    {"IsEnableInternet", isConnected, METH_NOARGS,
     "IsEnableInternet() -> int\n1 when the machine has a network connection"},
    {"GetNetworkType", isConnected, METH_NOARGS,
     "GetNetworkType() -> int\n1 when the machine has a network connection, else 0"},
    {"GetMAC", getMac, METH_NOARGS,
     "GetMAC() -> str\nThe MAC address of the first network adapter"},
    {"GetLocalIP", getLocalIp, METH_NOARGS,
     "GetLocalIP() -> str\nThe machine's local IPv4 address"},
    {"GetHostByName", getHostByName, METH_VARARGS,
     "GetHostByName(host: str) -> str\nThe IP address of the host name (waits for the lookup)"},
    {"GetHostByNameAsync", getHostByNameAsync, METH_VARARGS,
     "GetHostByNameAsync(host: str, callback: object) -> None\n"
     "Looks the host name up in the background and calls callback(address)"},
    {"GetUniqueIdentifier", getUniqueIdentifier, METH_VARARGS,
     "GetUniqueIdentifier(callback: object) -> None\n"
     "Calls callback(1, identifier) at once with the machine's identifier (from its MAC address)"},
    {"OpenUrl", asMethod(openUrl), METH_VARARGS | METH_KEYWORDS,
     "OpenUrl(url: str, notTransChar: str = '') -> int\nOpens an http or https link in the browser; answers 1"},
    {"OpenUrlInApp", asMethod(openUrlInApp), METH_VARARGS | METH_KEYWORDS,
     "OpenUrlInApp(url: str, width: float = 0, height: float = 0, useNavBar: bool = True, useToolBar: bool = True, backgroundFPS: int = 10, closeCallback: object = None, useProgress: bool = False, portrait: bool = False, hideCloseButton: bool = False, useCache: bool = True) -> None\n"
     "Opens an http or https link in the browser, then calls closeCallback()"},
    {"OpenZQGameBoard", asMethod(openZqGameBoard), METH_VARARGS | METH_KEYWORDS,
     "OpenZQGameBoard(url: str, closeCallback: object = None, isOtherURL: bool = False, callback: object = None, posX: float = 0, posY: float = 0, width: float = 0, height: float = 0, paramDict: dict = None) -> None\n"
     "Does nothing on this platform (keeps the callbacks)"},
    {"SendParamsToZQGameBoardJS", sendParamsToGameBoardJs, METH_VARARGS,
     "SendParamsToZQGameBoardJS(function: str, params: object, callback: object) -> None\n"
     "Does nothing on this platform (keeps the callback)"},
    {"DownLoadByQueue", asMethod(downLoadByQueue), METH_VARARGS | METH_KEYWORDS,
     "DownLoadByQueue(urls: list[str], finish: object, allFinish: object, failed: object, progress: object, folder: str, fileNameList: list[str] = None, headerList: list[str] = None, ip: str = '', maxSpeed: int = -1) -> None\n"
     "Downloads the URLs one after another into the folder; calls finish(name), failed(name, error, code), progress(fraction) and allFinish()"},
    {"DownLoadByQueueBackground", asMethod(downLoadByQueueBackground), METH_VARARGS | METH_KEYWORDS,
     "DownLoadByQueueBackground(urls: list[str], finish: object, allFinish: object, failed: object, progress: object, folder: str, flag: bool, text1: str, text2: str, text3: str, text4: str, text5: str, fileNameList: list[str] = None, ip: str = '') -> None\n"
     "DownLoadByQueue without headers or a speed limit (the flag and five texts are not used here)"},
    {"SetFontNameMap", setFontNameMap, METH_VARARGS,
     "SetFontNameMap(names: dict[str, str]) -> None\nStores a table of font names, answered by GetFontNameMap"},
    {"GetFontNameMap", getFontNameMap, METH_NOARGS,
     "GetFontNameMap() -> dict[str, str] | None\nThe table of font names SetFontNameMap stored (None when empty)"},
    {"GetLocalizedString", asMethod(getLocalizedString), METH_VARARGS | METH_KEYWORDS,
     "GetLocalizedString(key: str, defaultValue: str = '', tableName: str = '') -> str\n"
     "The localised text of the key; here always defaultValue"},
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace engine::Python::sys
