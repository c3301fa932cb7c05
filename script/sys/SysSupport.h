#pragma once
// Shared pieces of the C_sys functions: result builders, callbacks called at once or
// kept by name, and the error answer of failures that the interpreter would otherwise
// turn into a bare SystemError.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "script/PyText.h"
#include "script/PythonApi.h"
#include "script/ScriptCallbackSlot.h"

namespace engine::Python::sys {

// Method tables of the areas, each ended by an all-zero entry; SysModule joins them.
extern PyMethodDef kProgramMethods[];
extern PyMethodDef kFileMethods[];
extern PyMethodDef kWindowMethods[];
extern PyMethodDef kMachineMethods[];
extern PyMethodDef kNetworkMethods[];
extern PyMethodDef kStubMethods[];
extern PyMethodDef kQrImageMethods[];
extern PyMethodDef kWebViewMethods[];

// The end of the application run (not a script restart, which keeps an open view): the web-view
// library is uninitialised and shut down, the JS callback dropped. Needs the interpreter lock.
void shutdownWebView();

// int 0/1 (never the bool objects), as the "B" results are.
PyObject* flagResult(bool value);
PyObject* emptyText();

// Calls the callback with the arguments built from format when it is callable; an error
// it raises is printed and the caller goes on.
void callAtOnce(PyObject* callback, const char* format, ...);
// The same without a callable test: a non-callable object gives a printed error.
void callUnchecked(PyObject* callback, const char* format, ...);

// Callbacks kept by name for later calls; None or null empties the slot. Setting a slot
// drops what it held. The module's end empties every slot.
void keepCallback(const char* name, PyObject* callback);
// The kept callback (a new reference) taken out of its slot, or null.
PyObject* takeCallback(const char* name);
// A kept callback whose bound method holds its instance weakly (called by name while the
// instance lives); a value that is not callable leaves the slot empty.
ScriptCallbackSlot& keepWeakCallback(const char* name, PyObject* callback);
void clearKeptCallbacks();

// A callback reference that any thread may hold and drop: the last owner takes the
// interpreter lock to release it. Null for null or None.
std::shared_ptr<PyObject> shareCallback(PyObject* callback);
// Queues the function on the game thread (the scheduler's queue; any thread). Without a
// director nothing would ever run it, so it is dropped with a log line.
void runOnGameThread(std::function<void()> function);

// A script function that parses one "B" value (a flag or a small number) and hands it to Set.
template <auto Set>
PyObject* setByte(PyObject*, PyObject* args)
{
    unsigned char value = 0;
    if (!PyArg_ParseTuple(args, "B", &value))
        return nullptr;
    Set(value);
    Py_RETURN_NONE;
}

// Raises TypeError "<method>: <reason>" and answers null.
PyObject* failure(const char* method, const std::string& reason);

// The texts of a list (or tuple when allowTuple); any other element raises the parser's
// TypeError and answers false. A non-sequence answers false with TypeError.
bool textsOf(PyObject* sequence, std::vector<std::string>& texts, const char* method, bool allowTuple = false);

// The engine log for facilities this platform lacks (reportNotAvailable's sink).
void installNotAvailableSink();

}  // namespace engine::Python::sys
