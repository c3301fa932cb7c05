// C_marshal: values saved as the program's text form and read back.
#include <string>

#include "script/MarshalFormat.h"
#include "script/PyRef.h"
#include "script/PyText.h"
#include "script/PythonError.h"
#include "script/RplstrSeam.h"
#include "script/ScriptModules.h"

namespace engine::Python {
namespace {

// File objects are the io module's: any io.IOBase, text or binary.
bool isInstanceOfIo(PyObject* object, const char* className) {
    // The class is looked up on each call; once io is loaded the import only finds it in
    // sys.modules. A check that raises counts as "not an instance", so the caller answers with its
    // own TypeError.
    PyRef io = PyRef::steal(PyImport_ImportModule("io"));
    PyRef base = io ? PyRef::steal(PyObject_GetAttrString(io.get(), className)) : PyRef();
    if (!base) return false;
    const int answer = PyObject_IsInstance(object, base.get());
    if (answer < 0) PyErr_Clear();
    return answer > 0;
}

// Call only with a nonzero code: anything but kMarshalTooDeep, even kMarshalWriteOk, raises the
// "unmarshallable object" wording.
PyObject* raiseWriteError(int error) {
    return raiseWorded(PyExc_ValueError,
                       error == kMarshalTooDeep ? "object too deeply nested to marshal" : "unmarshallable object");
}

PyObject* marshalUseRplstr(PyObject*, PyObject*) {
    if (const RplstrSupport* support = rplstrSupport()) support->enable();
    Py_RETURN_NONE;
}

PyObject* marshalDumps(PyObject*, PyObject* args) {
    PyObject* value;
    if (!PyArg_ParseTuple(args, "O:dumps", &value)) return nullptr;
    std::string text;
    // The success code is 0, so the branch runs only on an error. The partial text, with its "?"
    // marks, is then dropped, unlike in marshalDump.
    if (const int error = marshalWriteObject(value, text)) return raiseWriteError(error);
    return textResult(text);
}

PyObject* marshalLoads(PyObject*, PyObject* args) {
    const char* text;
    Py_ssize_t length;
    int version = 0;
    // "s#" lends the argument's own buffer, which the argument tuple keeps alive during the read,
    // and the explicit length lets the text hold null characters.
    if (!PyArg_ParseTuple(args, "s#|i:loads", &text, &length, &version)) return nullptr;
    size_t consumed = 0;
    // The consumed count is not looked at, so text behind the first value is ignored: "[1,]xyz"
    // gives [1].
    return marshalReadTop(std::string_view(text, static_cast<size_t>(length)), consumed);
}

PyObject* marshalDump(PyObject*, PyObject* args) {
    PyObject *value, *file;
    if (!PyArg_ParseTuple(args, "OO:dump", &value, &file)) return nullptr;
    if (!isInstanceOfIo(file, "IOBase")) {
        PyErr_SetString(PyExc_TypeError, "marshal.dump() 2nd arg must be file");
        return nullptr;
    }
    std::string text;
    // The error is held back until the text is written: for [1, set()] the file receives a "?" in
    // the set's place and only then ValueError is raised. If the write itself fails, its exception
    // is the one reported.
    const int error = marshalWriteObject(value, text);
    // What was written stays in the file, as with a stream written value by value.
    PyRef data = PyRef::steal(isInstanceOfIo(file, "TextIOBase")
                                  ? textResult(text)
                                  : PyBytes_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size())));
    if (!data) return nullptr;
    PyRef written = PyRef::steal(PyObject_CallMethod(file, "write", "O", data.get()));
    if (!written) return nullptr;
    if (error) return raiseWriteError(error);
    Py_RETURN_NONE;
}

// Leaves the file just behind the value that was read.
bool repositionAfter(PyObject* file, PyObject* start, PyObject* data, size_t consumed, bool text) {
    PyRef seekable = PyRef::steal(PyObject_CallMethod(file, "seekable", nullptr));
    if (!seekable) return false;
    // A stream that cannot seek stays where the read left it, at its end.
    if (!PyObject_IsTrue(seekable.get())) return true;
    if (!text) {
        // In a binary file positions are byte offsets: a start of 10 and the 4 bytes of "[1,]"
        // lead to 14.
        PyRef offset = PyRef::steal(PyNumber_Add(start, PyRef::steal(PyLong_FromSize_t(consumed)).get()));
        return offset && PyRef::steal(PyObject_CallMethod(file, "seek", "O", offset.get()));
    }
    // A text file's tell() value is opaque and cannot be added to, so the file goes back to the
    // start and reads again as many characters as the consumed bytes decode to. A value "é" takes
    // 2 bytes but 1 character.
    PyRef head = PyRef::steal(PyUnicode_DecodeUTF8(PyBytes_AS_STRING(data), static_cast<Py_ssize_t>(consumed),
                                                   "surrogateescape"));
    return head && PyRef::steal(PyObject_CallMethod(file, "seek", "O", start)) &&
           PyRef::steal(PyObject_CallMethod(file, "read", "n", PyUnicode_GET_LENGTH(head.get())));
}

PyObject* marshalLoad(PyObject*, PyObject* args) {
    PyObject* file;
    if (!PyArg_ParseTuple(args, "O:load", &file)) return nullptr;
    if (!isInstanceOfIo(file, "IOBase")) {
        PyErr_SetString(PyExc_TypeError, "marshal.load() arg must be file");
        return nullptr;
    }
    PyRef seekable = PyRef::steal(PyObject_CallMethod(file, "seekable", nullptr));
    if (!seekable) return nullptr;
    // The position must be taken before the read below moves it; None marks a stream that cannot
    // seek.
    PyRef start = PyObject_IsTrue(seekable.get()) ? PyRef::steal(PyObject_CallMethod(file, "tell", nullptr))
                                                  : PyRef::borrow(Py_None);
    if (!start) return nullptr;
    PyRef rest = PyRef::steal(PyObject_CallMethod(file, "read", nullptr));
    if (!rest) return nullptr;
    // What read() returned decides between text and binary, not the file's class.
    const bool text = PyUnicode_Check(rest.get());
    // surrogateescape lets undecodable bytes, held as lone surrogates, pass through;
    // repositionAfter decodes the same way so that its character count agrees.
    PyRef data = text ? PyRef::steal(PyUnicode_AsEncodedString(rest.get(), "utf-8", "surrogateescape"))
                      : PyRef::steal(PyBytes_FromObject(rest.get()));
    if (!data) return nullptr;
    size_t consumed = 0;
    // The reader works on a view into data, which must outlive the call. At the end of the file it
    // gives an empty str, not an error.
    PyRef value = PyRef::steal(marshalReadTop(
        std::string_view(PyBytes_AS_STRING(data.get()), static_cast<size_t>(PyBytes_GET_SIZE(data.get()))), consumed));
    if (!value) return nullptr;
    // A failed read has already returned, leaving the file at its end. If repositioning fails, the
    // value is dropped and that error is raised.
    if (start.get() != Py_None && !repositionAfter(file, start.get(), data.get(), consumed, text)) return nullptr;
    return value.release();
}

PyMethodDef kMarshalMethods[] = {
    {"use_rplstr", marshalUseRplstr, METH_NOARGS,
     "use_rplstr() -> None\n"
     "Switches on the rplstr text values (their templates and bindings are saved and read back) for the rest of the run"},
    {"dump", marshalDump, METH_VARARGS,
     "dump(value: object, file: object) -> None\nWrites the value's text form to an open file (text or binary); TypeError for no file, ValueError as dumps"},
    {"load", marshalLoad, METH_VARARGS,
     "load(file: object) -> object\nReads one value from an open file and leaves the file just behind it; TypeError for no file"},
    {"dumps", marshalDumps, METH_VARARGS,
     "dumps(value: object) -> str\nThe value's text form: [1,a,2.5,\\N,(1,2,),{k:1,},] for [1, 'a', 2.5, None, (1, 2), {'k': 1}]; ValueError 'unmarshallable object' for other kinds (sets, instances, functions)"},
    {"loads", marshalLoads, METH_VARARGS,
     "loads(text: str, version: int = 0, /) -> object\nThe value read from its text form (the version is not used); a text of no other form reads as itself, a broken container raises TypeError"},
    {nullptr, nullptr, 0, nullptr},
};

// The size of -1 tells CPython that the module keeps no per-module state and does not support
// sub-interpreters.
PyModuleDef kMarshalModule = {PyModuleDef_HEAD_INIT, "C_marshal", nullptr, -1, kMarshalMethods,
                              nullptr, nullptr, nullptr, nullptr};

}  // namespace
}  // namespace engine::Python

PyObject* PyInit_C_marshal() { return PyModule_Create(&engine::Python::kMarshalModule); }
