/*
 * Exposes the accelerator library to scripts as the module C_kpx. Most functions parse their
 * arguments, call one library function and return its integer; a bad argument is logged and
 * answered with a fixed value, except in GetParam and EchoControl, which raise. AccessRequest and
 * AccessDelay also pass a heap-allocated ScriptCallbackSlot through the library as a void pointer,
 * and it comes back in onAccessRequest or onAccessDelay. Ownership of that slot follows the
 * result: accepted frees it after a refusal, the task queued by deliver after an answer.
 */
#include "bindings/KpxModule.h"

#include <string>

#include "bridges/KpxBridge.h"
#include "engine/base/Log.h"
#include "script/PyRef.h"
#include "script/ScriptCallbackSlot.h"
#include "script/sys/GlobalFunc.h"

namespace engine::bindings {
namespace {

using Python::PyRef;
using Python::ScriptCallbackSlot;

constexpr int kLoadFailed = -386;

// A bad argument: the parser's error is dropped, the label goes to the error log.
PyObject* badArgument(const char* label, PyObject* answer) {
    // Returning a value while an exception is still pending would make the interpreter raise
    // SystemError, so the error has to go first. The answer must be a new reference, because it is
    // passed straight on as the function's result.
    PyErr_Clear();
    logError("%s", label);
    return answer;
}

PyObject* minusOne() { return PyLong_FromLong(-1); }

// The library answers each accepted request once, on any thread; the holder is freed on the
// game thread after the script's call.
void deliver(void* holder, std::function<void(ScriptCallbackSlot&)> call) {
    // Without a holder there is no script callback to run and nothing to free.
    if (!holder) return;
    // The library's thread must not touch Python objects, so it merely queues the work. The slot
    // travels as a raw pointer and is deleted inside the task as well, since it holds a Python
    // callback.
    GlobalFunc::RunOnMainThread([slot = static_cast<ScriptCallbackSlot*>(holder), call = std::move(call)] {
        call(*slot);
        delete slot;
    });
}

void onAccessRequest(int a, int b, const char* text, void* holder) {
    // The text is copied now because the task runs after this function has returned, when the
    // library's pointer may no longer be valid. A null text becomes an empty string, since
    // std::string cannot be built from null.
    deliver(holder, [a, b, t = std::string(text ? text : "")](ScriptCallbackSlot& slot) {
        slot.call("(iis)", a, b, t.c_str());
    });
}

void onAccessDelay(const char* text, void* holder) {
    deliver(holder, [t = std::string(text ? text : "")](ScriptCallbackSlot& slot) { slot.call("(s)", t.c_str()); });
}

// A refused request frees its holder at once.
PyObject* accepted(int result, ScriptCallbackSlot* holder) {
    // A result of 0 or below means no callback will come, so this is the last chance to free the
    // holder. Above 0 the holder must not be touched again: the answer may already have arrived on
    // another thread. For example -10000 frees it and 1 leaves it to deliver.
    if (result <= 0) delete holder;
    return PyLong_FromLong(result);
}

// The caller owns the new holder until the library accepts the request. The callback may be any
// object, as the O format does not check that it can be called.
ScriptCallbackSlot* holderOf(PyObject* callback) {
    auto* holder = new ScriptCallbackSlot;
    holder->set(callback);
    return holder;
}

PyObject* initialize(PyObject*, PyObject*) { return PyLong_FromLong(kpx::LoadKPX() ? 0 : kLoadFailed); }

PyObject* destroy(PyObject*, PyObject*) {
    kpx::FreeKPX();
    return PyLong_FromLong(0);
}

PyObject* accessDestroy(PyObject*, PyObject*) { return PyLong_FromLong(::AccessDestroy()); }

PyObject* accessRequest(PyObject*, PyObject* args) {
    const char* text = nullptr;
    PyObject* callback = nullptr;
    if (!PyArg_ParseTuple(args, "sO", &text, &callback)) return badArgument("CKPX_AccessRequest", minusOne());
    // Made after the parse has succeeded, so a bad argument leaves no holder to free.
    ScriptCallbackSlot* holder = holderOf(callback);
    return accepted(::AccessRequest(text, &onAccessRequest, holder), holder);
}

PyObject* accessDelay(PyObject*, PyObject* args) {
    const char* text = nullptr;
    int n = 0;
    PyObject* callback = nullptr;
    if (!PyArg_ParseTuple(args, "siO", &text, &n, &callback)) return badArgument("CKPX_AccessRequest", minusOne());
    ScriptCallbackSlot* holder = holderOf(callback);
    return accepted(::AccessDelay(text, n, &onAccessDelay, holder), holder);
}

PyObject* accessResponse(PyObject*, PyObject* args) {
    int n = 0;
    const char* text = nullptr;
    if (!PyArg_ParseTuple(args, "is", &n, &text)) return badArgument("CKPX_AccessResponse", minusOne());
    return PyLong_FromLong(::AccessResponse(n, text));
}

PyObject* getDelay(PyObject*, PyObject* args) {
    int n = 0;
    const char* text = nullptr;
    unsigned short a = 0, b = 0;
    // H stores an unsigned short without an overflow check, so 70000 arrives as 4464.
    if (!PyArg_ParseTuple(args, "isHH", &n, &text, &a, &b)) return badArgument("CKPX_GetDelay", minusOne());
    return PyLong_FromLong(::GetDelay(n, text, a, b));
}

PyObject* httpSend(PyObject*, PyObject* args) {
    const char* data = nullptr;
    Py_ssize_t size = 0;
    int n = 0;
    // With s# the length comes from Python and not from a terminator, so the data may contain zero
    // bytes.
    if (!PyArg_ParseTuple(args, "s#i", &data, &size, &n)) return badArgument("CKPX_HttpSend", minusOne());
    return PyLong_FromLong(::HttpSend(data, static_cast<int>(size), n));
}

PyObject* getStatus(PyObject*, PyObject* args) {
    int n = 0;
    // The answer has the same three-part shape as a normal one, so scripts can unpack it without a
    // special case.
    if (!PyArg_ParseTuple(args, "i", &n)) return badArgument("CKPX_GetStatus", Py_BuildValue("(iis)", 0, 0, ""));
    int value = 0;
    char text[1024] = {};
    const int result = ::GetStatus(n, &value, text, sizeof text);
    // Ends the text even if the library filled all 1024 bytes; at most 1023 of them reach Python.
    text[sizeof text - 1] = '\0';
    // Whatever the library left in value and text is ignored on failure: -10000 gives (-10000, 0,
    // '').
    if (result < 1) return Py_BuildValue("(iis)", result, 0, "");
    return Py_BuildValue("(iis)", result, value, text);
}

PyObject* setStatus(PyObject*, PyObject* args) {
    int a = 0, b = 0;
    const char* text = nullptr;
    if (!PyArg_ParseTuple(args, "iis", &a, &b, &text)) return badArgument("CKPX_SetStatus", minusOne());
    return PyLong_FromLong(::SetStatus(a, b, text));
}

PyObject* setLogInfo(PyObject*, PyObject* args) {
    const char* text = nullptr;
    int n = 0;
    // None needs a reference of its own here, because badArgument's answer is returned to Python
    // as owned.
    if (!PyArg_ParseTuple(args, "si", &text, &n)) return badArgument("CKPX_SetLogInfo", Py_NewRef(Py_None));
    ::SetLogInfo(text, n);
    Py_RETURN_NONE;
}

PyObject* startEcho(PyObject*, PyObject*) { return PyLong_FromLong(::StartEcho()); }
PyObject* stopEcho(PyObject*, PyObject*) { return PyLong_FromLong(::StopEcho()); }
PyObject* getKpxVersion(PyObject*, PyObject*) { return PyUnicode_FromString(::GetKPXVersion()); }

PyObject* getParam(PyObject*, PyObject* args) {
    int n = 0;
    const char* name = nullptr;
    // Unlike the functions above, this one and echoControl leave the parser's error set, so a
    // wrong argument raises in the script.
    if (!PyArg_ParseTuple(args, "is", &n, &name)) return nullptr;
    char text[1024] = {};
    const int result = ::GetParam(n, name, text, sizeof text);
    text[sizeof text - 1] = '\0';
    return Py_BuildValue("(is)", result, result < 1 ? "" : text);
}

PyObject* echoControl(PyObject*, PyObject* args) {
    int n = 0;
    const char* text = nullptr;
    unsigned short a = 0, b = 0;
    if (!PyArg_ParseTuple(args, "isHH", &n, &text, &a, &b)) return nullptr;
    return PyLong_FromLong(::EchoControl(n, text, a, b));
}

// The entry's text field, cut at its width when the library left no terminator.
PyObject* fieldText(const char* field, std::size_t width) {
    // The width is tested before the byte is read, so the loop stays inside the field. In a field
    // of 4 bytes, "ab" with two zeros gives 2 and "abcd" gives 4.
    std::size_t n = 0;
    while (n < width && field[n]) ++n;
    // Bytes that are not valid UTF-8, such as a character cut in half at the field's end, become
    // replacement characters instead of raising an error.
    return PyUnicode_DecodeUTF8(field, static_cast<Py_ssize_t>(n), "replace");
}

PyObject* getTargetServers(PyObject*, PyObject*) {
    constexpr int kCapacity = 100;
    // Zeroed beforehand, so an entry the library counts but leaves unfilled reads as empty text
    // and zeros.
    kpx::TargetServer servers[kCapacity] = {};
    int count = ::GetTargetServers(servers, kCapacity);
    // An error code such as -10000 turns into an empty list, and the next line caps the count at
    // the array's size so that the loop cannot read past servers.
    if (count < 0) count = 0;
    if (count > kCapacity) count = kCapacity;
    // The list starts with count empty slots, each of which the loop must fill before a script
    // sees it.
    PyRef list = PyRef::steal(PyList_New(count));
    for (int i = 0; i < count; ++i) {
        const kpx::TargetServer& s = servers[i];
        PyRef name = PyRef::steal(fieldText(s.name, sizeof s.name));
        PyRef address = PyRef::steal(fieldText(s.address, sizeof s.address));
        // The tuple takes its own references to name and address, so the PyRefs can drop theirs at
        // the end of each pass. PyList_SET_ITEM takes over the reference to the new tuple, which
        // therefore must not be released here.
        PyList_SET_ITEM(list.get(), i, Py_BuildValue("(OOiii)", name.get(), address.get(), s.port, s.value, s.kind));
    }
    // The O format adds a reference for the result, and list drops its own on return.
    return Py_BuildValue("(iO)", count, list.get());
}

// The module keeps pointers into this table, so it has to be static, and the null row marks its
// end. The flag must match the function: METH_VARARGS passes a tuple to parse, METH_NOARGS passes
// null as the second argument.
PyMethodDef kMethods[] = {
    {"Initialize", initialize, METH_NOARGS,
     "Initialize() -> int\nLoads the network accelerator library (the file ZQ_KPX_LIBRARY names, else libkpx.so): 0, or -386 when it is missing"},
    {"Destroy", destroy, METH_NOARGS,
     "Destroy() -> int\nUnloads the network accelerator library; answers 0"},
    {"AccessDestroy", accessDestroy, METH_NOARGS,
     "AccessDestroy() -> int\nEnds the accelerator's access session; -10000 without the library"},
    {"AccessRequest", accessRequest, METH_VARARGS,
     "AccessRequest(text: str, callback: object) -> int\n"
     "Sends an access request; above 0 when accepted, then callback(a, b, text) follows on the game thread; -10000 without the library, -1 for a wrong argument"},
    {"AccessDelay", accessDelay, METH_VARARGS,
     "AccessDelay(text: str, n: int, callback: object) -> int\n"
     "Asks for an access delay; above 0 when accepted, then callback(text) follows on the game thread; -10000 without the library, -1 for a wrong argument"},
    {"AccessResponse", accessResponse, METH_VARARGS,
     "AccessResponse(n: int, text: str) -> int\nHands the accelerator an access response; -10000 without the library, -1 for a wrong argument"},
    {"GetDelay", getDelay, METH_VARARGS,
     "GetDelay(n: int, text: str, a: int, b: int) -> int\nAsks the accelerator for a delay figure; -10000 without the library, -1 for a wrong argument"},
    {"HttpSend", httpSend, METH_VARARGS,
     "HttpSend(data: bytes, n: int) -> int\nSends data through the accelerator; -10000 without the library, -1 for a wrong argument"},
    {"GetStatus", getStatus, METH_VARARGS,
     "GetStatus(n: int) -> (int, int, str)\nThe accelerator's (result, value, text) status of n; 0 and '' when the result is below 1 (-10000 without the library); (0, 0, '') for a wrong argument"},
    {"SetStatus", setStatus, METH_VARARGS,
     "SetStatus(a: int, b: int, text: str) -> int\nSets an accelerator status; -10000 without the library, -1 for a wrong argument"},
    {"SetLogInfo", setLogInfo, METH_VARARGS,
     "SetLogInfo(text: str, n: int) -> None\nSets the accelerator's log settings"},
    {"StartEcho", startEcho, METH_NOARGS,
     "StartEcho() -> int\nStarts the accelerator's echo test; -10000 without the library"},
    {"StopEcho", stopEcho, METH_NOARGS,
     "StopEcho() -> int\nStops the accelerator's echo test; -10000 without the library"},
    {"GetKPXVersion", getKpxVersion, METH_NOARGS,
     "GetKPXVersion() -> str\nThe accelerator library's version; '00000' without the library"},
    {"GetParam", getParam, METH_VARARGS,
     "GetParam(n: int, name: str) -> (int, str)\nThe (result, text) of an accelerator parameter; '' when the result is below 1 (-10000 without the library)"},
    {"EchoControl", echoControl, METH_VARARGS,
     "EchoControl(n: int, text: str, a: int, b: int) -> int\nControls the accelerator's echo test; -10000 without the library"},
    {"GetTargetServers", getTargetServers, METH_NOARGS,
     "GetTargetServers() -> (int, list)\n"
     "The (count, [(name, address, port, value, kind)]) of the accelerator's target servers; (0, []) without the library"},
    {nullptr, nullptr, 0, nullptr},
};

// The size of -1 says that the module keeps its state in globals and does not support being set up
// separately for sub-interpreters.
PyModuleDef kModule = {PyModuleDef_HEAD_INIT, "C_kpx", nullptr, -1, kMethods, nullptr, nullptr, nullptr, nullptr};

}  // namespace
}  // namespace engine::bindings

PyObject* PyInit_C_kpx() { return PyModule_Create(&engine::bindings::kModule); }
