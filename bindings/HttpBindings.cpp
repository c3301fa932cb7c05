#include "bindings/HttpBindings.h"

#include "bindings/BindingTypes.h"
#include "bindings/ByteValues.h"
#include "network/Downloader.h"
#include "network/HttpRequestObject.h"
#include "script/StackTrace.h"
#include "script/sys/SysSupport.h"

namespace engine::bindings {

PyTypeObject CHttpRequestObjectType = blankTypeObject("CHttpRequestObject", 0);
PyTypeObject CDownloaderType = blankTypeObject("CDownloader", 0);

namespace {

using network::Downloader;
using network::HttpRequestObject;
using H = Methods<HttpRequestObject, "HttpRequestObject">;
using D = Methods<Downloader, "Downloader">;

// The non-empty texts of a list of header lines; None or another object (for headerList)
// gives none. A list element that is not a str raises TypeError.
bool headerLines(PyObject* list, std::vector<std::string>& lines, const char* method) {
    if (!list || !PyList_Check(list)) return true;
    std::vector<std::string> texts;
    if (!Python::sys::textsOf(list, texts, method)) return false;
    for (std::string& text : texts)
        if (!text.empty()) lines.push_back(std::move(text));
    return true;
}

PyObject* sendRequest(HttpRequestObject& object, PyObject* args, PyObject* kwargs) {
    static const char* keywords[] = {"", "", "", "", "", "", "simultaneous", "readTimeOut",
                                     "ip", "sslVerify", "sslCAFilename", "proxy", nullptr};
    const char *url = nullptr, *method = nullptr, *tag = nullptr, *ip = "", *caFile = "", *proxy = "";
    PyObject* headers = nullptr;
    Py_buffer data{};
    int connectTimeout = 30, readTimeout = 60;
    unsigned char simultaneous = 0, sslVerify = 1;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "sOs*isz|BisBss", const_cast<char**>(keywords), &url, &headers,
                                     &data, &connectTimeout, &method, &tag, &simultaneous, &readTimeout, &ip,
                                     &sslVerify, &caFile, &proxy))
        return nullptr;
    HttpRequestObject::Options options;
    options.data.assign(static_cast<const char*>(data.buf), static_cast<size_t>(data.len));
    PyBuffer_Release(&data);
    if (headers != Py_None && !PyList_Check(headers))
        return Python::sys::failure("SendRequest", "the headers must be a list of texts");
    if (!headerLines(headers, options.headers, "SendRequest")) return nullptr;
    options.url = url;
    options.connectTimeout = connectTimeout;
    options.readTimeout = readTimeout;
    options.method = method;
    options.tag = tag;
    options.simultaneous = simultaneous != 0;
    options.fallbackHost = ip;
    options.sslVerify = sslVerify != 0;
    options.caFile = caFile;
    options.proxy = proxy;
    object.SendRequest(options);
    Py_RETURN_NONE;
}

PyObject* setRequestCallback(HttpRequestObject& object, PyObject* args, PyObject*) {
    PyObject* callback = nullptr;
    if (!PyArg_ParseTuple(args, "O", &callback)) return nullptr;
    object.SetCallback(callback);
    Py_RETURN_NONE;
}

PyObject* setReturnHeader(HttpRequestObject& object, PyObject* args, PyObject*) {
    unsigned char on = 0;
    if (!PyArg_ParseTuple(args, "B", &on)) return nullptr;
    object.setReturnHeader(on != 0);
    Py_RETURN_NONE;
}

PyObject* noOperation(PyTypeObject*, PyObject*, PyObject*) { Py_RETURN_NONE; }

// CDownloader's methods answer None for a dead wrapper, without a warning line.
template <PyObject* (*F)(Downloader&, PyObject*, PyObject*)>
PyObject* quiet(PyObject* self, PyObject* args, PyObject* kwargs) {
    if (!reinterpret_cast<Python::PyRefObject*>(self)->ref) Py_RETURN_NONE;
    return F(detail::typedObject<Downloader>(self), args, kwargs);
}

template <PyObject* (*F)(Downloader&, PyObject*, PyObject*)>
PyMethodDef quietMethod(const char* name, const char* doc) {
    return {name, asMethod(&quiet<F>), METH_VARARGS | METH_KEYWORDS, doc};
}

PyObject* performDownload(Downloader& downloader, PyObject* args, PyObject* kwargs) {
    static const char* keywords[] = {"", "", "saveFileName", "headerList", "ip", "maxSpeed", "proxy", nullptr};
    const char *url = nullptr, *folder = nullptr, *name = "", *ip = "", *proxy = "";
    PyObject* headers = nullptr;
    long maxSpeed = -1;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "ss|sOsls", const_cast<char**>(keywords), &url, &folder, &name,
                                     &headers, &ip, &maxSpeed, &proxy))
        return nullptr;
    Downloader::Task task;
    if (!headerLines(headers, task.headers, "PerformDownload")) return nullptr;
    task.url = url;
    task.directory = folder;
    task.saveFileName = name;
    task.fallbackHost = ip;
    task.maxSpeed = maxSpeed;
    task.proxy = proxy;
    task.callerStack = Python::GetCurStackTrace();
    downloader.PerformDownload(std::move(task));
    Py_RETURN_NONE;
}

PyObject* setDownloadCallbacks(Downloader& downloader, PyObject* args, PyObject*) {
    PyObject *complete = nullptr, *failed = nullptr, *progress = nullptr;
    if (!PyArg_ParseTuple(args, "OOO", &complete, &failed, &progress)) return nullptr;
    downloader.setCallbackFunc(complete, failed, progress);
    Py_RETURN_NONE;
}

PyObject* setMaxDownloadSpeed(Downloader& downloader, PyObject* args, PyObject*) {
    long speed = 0;
    if (!PyArg_ParseTuple(args, "l", &speed)) return nullptr;
    return PyLong_FromLong(downloader.setMaxDownloadSpeed(speed) ? 1 : 0);
}

PyObject* pauseDownload(Downloader& downloader, PyObject*, PyObject*) { return PyLong_FromLong(downloader.pause()); }
PyObject* resumeDownload(Downloader& downloader, PyObject*, PyObject*) { return PyLong_FromLong(downloader.resume()); }
PyObject* stopDownload(Downloader& downloader, PyObject*, PyObject*) {
    downloader.stop();
    Py_RETURN_NONE;
}

PyObject* startDownloadSdk(PyTypeObject*, PyObject* args, PyObject* kwargs) {
    static const char* keywords[] = {"",          "",          "",          "",
                                     "savePath",  "mobileDataUsable",       "notifContent",
                                     "logEnable", "threadCount",            "onStartMergeCallback",
                                     "CDNChangeSpeed",          "CDNChangeScale", nullptr};
    PyObject *items = nullptr, *complete = nullptr, *failed = nullptr, *progress = nullptr, *startMerge = nullptr;
    const char *savePath = "", *notification = "";
    unsigned char mobileData = 0, logEnable = 0, threadCount = 3;
    long changeSpeed = 3145728;
    float changeScale = 1.1f;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "OOOO|sBsBBOlf", const_cast<char**>(keywords), &items, &complete,
                                     &failed, &progress, &savePath, &mobileData, &notification, &logEnable,
                                     &threadCount, &startMerge, &changeSpeed, &changeScale))
        return Python::argumentError("StartDownloadSDK");
    std::vector<std::string> files;
    if (PyList_Check(items)) {
        for (Py_ssize_t i = 0; i < PyList_GET_SIZE(items); ++i) {
            const char *first = nullptr, *second = nullptr, *third = nullptr, *fourth = nullptr;
            PyObject* item = PyList_GET_ITEM(items, i);
            if (!PyTuple_Check(item) || !PyArg_ParseTuple(item, "ssss", &first, &second, &third, &fourth))
                return Python::argumentError("StartDownloadSDK->GetListItem");
            files.emplace_back(first);
        }
    }
    Downloader::StartDownloadSDK(files, failed, progress, complete, startMerge);
    Py_RETURN_NONE;
}

PyObject* cancelDownloadSdk(PyTypeObject*, PyObject* args, PyObject*) {
    unsigned char flag = 0;
    if (!PyArg_ParseTuple(args, "B", &flag)) return nullptr;
    Py_RETURN_NONE;
}

PyObject* sdkVersion(PyTypeObject*, PyObject*, PyObject*) {
    return PyUnicode_FromString(Downloader::GetDownloadSDKVersion().c_str());
}

PyObject* setStartMergeNotice(PyTypeObject*, PyObject* args, PyObject*) {
    const char *title = nullptr, *text = nullptr;
    if (!PyArg_ParseTuple(args, "ss", &title, &text)) return nullptr;
    Py_RETURN_NONE;
}

HttpRequestObject* createRequestObject(PyObject*, PyObject*) { return new HttpRequestObject(); }
Downloader* createDownloader(PyObject*, PyObject*) { return new Downloader(); }

}  // namespace

void defineNetworkTypes() {
    PyMethodDef* requestTable = buildTable(
        {
            H::raw<"SetCallback", setRequestCallback>(
                {"callback: callable -> None",
                 "Calls callback(ok, body, tag, code), or callback(ok, body, tag, header, code) with "
                 "SetReturnHeader, on the game thread when a request ends (a bound method is held weakly): ok 1, "
                 "the reply's bytes and its status for an answer below 400; ok 0, the error's text as bytes "
                 "and code -1 when the request failed or was answered 400 or above"}),
            H::raw<"SendRequest", sendRequest>(
                {"url: str, headers: list, data: bytes or str, connectTimeout: int, method: str, tag: str or None, simultaneous: "
                 "bool = False, readTimeOut: int = 60, ip: str = '', sslVerify: bool = True, sslCAFilename: str = "
                 "'', proxy: str = '' -> None",
                 "Sends an HTTP request (method GET, POST, PUT, DELETE or HEAD; headers a list of header lines or "
                 "None; tag None: \"<METHOD> request\"); the callback gets the answer. simultaneous True queues it "
                 "on one worker behind the requests queued before it, False runs it at once on a thread of its own (4 "
                 "at most, then it is queued); GET and DELETE follow 20 redirects, the 21st fails with 'Maximum (20) "
                 "redirects followed'"}),
            H::statik<"ClearHttpClient", noOperation>(
                {"-> None", "Does nothing (the HTTP client needs no clearing here)"}),
            H::raw<"SetReturnHeader", setReturnHeader>(
                {"on: bool -> None", "Hands the reply's header to the callback too"}),
        },
        {baseSet()});
    defineType(CHttpRequestObjectType, "CHttpRequestObject", requestTable, initOwned<createRequestObject>, false, true,
               "CHttpRequestObject()\n"
               "Sends HTTP requests and hands each answer to its callback");

    PyMethodDef* downloaderTable = buildTable(
        {
            quietMethod<setMaxDownloadSpeed>("SetMaxDownloadSpeed",
                "SetMaxDownloadSpeed(speed: int) -> int\n"
                "Limits the running download to speed bytes a second; 1 when taken, 0 while nothing downloads or for "
                "0 or less"),
            quietMethod<performDownload>("PerformDownload",
                "PerformDownload(url: str, folder: str, saveFileName: str = '', headerList: list = None, ip: str = "
                "'', maxSpeed: int = -1, proxy: str = '') -> None\n"
                "Downloads url into folder (relative: to the working folder, the game's bin/; saveFileName '': the "
                "reply's or the URL's name), resuming an earlier part and following 20 redirects; a folder that "
                "cannot take the file fails it with an error line naming the folder, the reason and the script line"),
            quietMethod<setDownloadCallbacks>("SetCallbackFunc",
                "SetCallbackFunc(complete: callable, failed: callable, progress: callable) -> None\n"
                "Replaces the three callbacks, called on the game thread: complete(fileName) with the saved file's "
                "bare name (no folder; 'pack.zip' for .../pack.zip?sig=1); failed(tempName, error, code) with the "
                "partial file's bare name ending in '.tmp', libcurl's text and the HTTP status (-1 when none came "
                "back, as for a refused connect or a Stop); progress(total, received) in bytes, counting a resumed "
                "part, every half second at most (None: no progress calls)"),
            quietMethod<pauseDownload>("Pause",
                "Pause() -> int\n"
                "Pauses the running download (0), or answers -1 when none runs; a paused download whose downloader no "
                "script holds is stopped, as Stop does"),
            quietMethod<resumeDownload>("Resume",
                "Resume() -> int\n"
                "Resumes a paused download (0), or answers -1 when none runs"),
            quietMethod<stopDownload>("Stop",
                "Stop() -> None\n"
                "Stops the running download"),
            D::statik<"StartDownloadSDK", startDownloadSdk>(
                {"items: list, complete: callable, failed: callable, progress: callable, savePath: str = '', "
                 "mobileDataUsable: bool = False, notifContent: str = '', logEnable: bool = False, threadCount: int "
                 "= 3, onStartMergeCallback: callable = None, CDNChangeSpeed: int = 3145728, CDNChangeScale: float = "
                 "1.1 -> None",
                 "No download service on this platform: reports every file of items (tuples of four str) to failed, "
                 "then calls onStartMergeCallback() and complete()"}),
            D::statik<"PauseDownloadSDK", noOperation>({"-> None", "Does nothing on this platform"}),
            D::statik<"ResumeDownloadSDK", noOperation>({"-> None", "Does nothing on this platform"}),
            D::statik<"CancelDownloadSDK", cancelDownloadSdk>({"flag: bool -> None", "Does nothing on this platform"}),
            D::statik<"GetDownloadSDKVersion", sdkVersion>({"-> str", "The version of the download service"}),
            D::statik<"SetStartMergeNotice", setStartMergeNotice>(
                {"title: str, text: str -> None", "Does nothing on this platform"}),
        },
        {baseSet()});
    defineType(CDownloaderType, "CDownloader", downloaderTable, initOwned<createDownloader>, false, true,
               "CDownloader()\n"
               "Downloads one file at a time into a folder, resuming where it stopped");
}

}  // namespace engine::bindings
