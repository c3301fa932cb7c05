#pragma once
// The shape every C_voice and C_voiceEx method shares: the library must be there (else the
// failure report and the load-error code), the arguments are parsed (else the failure report,
// the "_Impl" text first where a method has one, and -99999), then the library is called.
// A failure report prints any pending error, then an Exception named by the text, then the
// stack; no exception reaches the caller.
#include <cstddef>
#include <cstring>
#include <string_view>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "audio/VoiceEngineLoader.h"
#include "bindings/BindingFrame.h"
#include "bindings/BindingValues.h"
#include "script/PythonApi.h"

namespace engine::bindings::voicecall {

constexpr long kBadArguments = -99999;

void reportFailure(const std::string& text);
PyObject* answer(long value);
PyObject* loadError();
// The entry's doc with the int code every entry answers when it cannot call the library.
Doc withCodeResult(const Doc& doc);

struct Call {
    PyObject* args;
    PyObject* kwargs;
    std::string text;  // the failure text
    bool withImpl;     // report text + "_Impl" first

    // Positional arguments only.
    template <class... P>
    bool positional(const char* format, P*... out) {
        if (kwargs && PyDict_GET_SIZE(kwargs) > 0) PyErr_SetString(PyExc_TypeError, "no keyword arguments");
        else if (PyArg_ParseTuple(args, format, out...)) return true;
        fail();
        return false;
    }
    // Keyword names in format order; "" for the positional-only ones.
    template <class... P>
    bool keywords(const char* format, std::initializer_list<const char*> names, P*... out) {
        char* list[16] = {};
        std::size_t n = 0;
        for (const char* name : names) list[n++] = const_cast<char*>(name);
        if (PyArg_ParseTupleAndKeywords(args, kwargs, format, list, out...)) return true;
        fail();
        return false;
    }
    void fail() const;
    PyObject* bad() const { return answer(kBadArguments); }
};

// --- configuration dicts ---

struct Field {
    const char* key;
    char format;  // 'i' int32, 'I' uint32, 'B' byte, 's' text
    std::size_t offset;
};

inline bool readField(PyObject* value, const Field& field, char* record) {
    switch (field.format) {
    case 'i': {
        std::int32_t v = 0;
        if (!PyArg_Parse(value, "i", &v)) return false;
        std::memcpy(record + field.offset, &v, sizeof v);
        return true;
    }
    case 'I': {
        unsigned int v = 0;
        if (!PyArg_Parse(value, "I", &v)) return false;
        std::memcpy(record + field.offset, &v, sizeof v);
        return true;
    }
    case 'B': {
        unsigned char v = 0;
        if (!PyArg_Parse(value, "B", &v)) return false;
        std::memcpy(record + field.offset, &v, sizeof v);
        return true;
    }
    default: {
        const char* v = nullptr;
        if (!PyArg_Parse(value, "s", &v)) return false;
        std::memcpy(record + field.offset, &v, sizeof v);
        return true;
    }
    }
}

// Fills the record from the dict's entries in the dict's order: unknown keys are skipped, a
// value that does not parse leaves its field as it was; with reports, a key that is not a
// string is reported as "key" and a bad value by its key, else both pass silently. "callback"
// is the completion callable.
template <class Record, std::size_t N>
void readConfig(PyObject* dict, const Field (&fields)[N], Record& record, PyObject*& callback, bool reports = true) {
    if (!PyDict_Check(dict)) return;
    PyObject *key = nullptr, *value = nullptr;
    Py_ssize_t at = 0;
    while (PyDict_Next(dict, &at, &key, &value)) {
        const char* name = PyUnicode_Check(key) ? PyUnicode_AsUTF8(key) : nullptr;
        if (!name) {
            if (reports) reportFailure("key");
            PyErr_Clear();
            continue;
        }
        if (std::string_view(name) == "callback") {
            callback = value;
            continue;
        }
        for (const Field& field : fields) {
            if (std::string_view(name) != field.key) continue;
            if (!readField(value, field, reinterpret_cast<char*>(&record))) {
                if (reports) reportFailure(name);
                PyErr_Clear();
            }
            break;
        }
    }
}

enum class Family { Voice, Song, Audio, Ex };

void* familyEngine(Family family);
const char* familyPrefix(Family family);

template <class E>
E engineOf(PyObject* (*)(E&, Call&));

template <Text Name, auto Body, Family F, bool Impl>
PyObject* entry(PyObject*, PyObject* args, PyObject* kwargs) {
    const std::string text = std::string(familyPrefix(F)) + Name.value;
    void* engine = familyEngine(F);
    if (!engine) {
        reportFailure(text);
        return loadError();
    }
    Call call{args, kwargs, text, Impl};
    using Engine = decltype(engineOf(Body));
    return Body(*static_cast<Engine*>(engine), call);
}

template <Text Name, auto Body, Family F, bool Impl>
PyObject* entryNoArgs(PyObject* self, PyObject*) {
    return entry<Name, Body, F, Impl>(self, nullptr, nullptr);
}

// A table entry: Name is the script name; Label names the failure text when it differs.
template <Text Name, auto Body, Family F = Family::Voice, bool Impl = false, Text Label = Name>
PyMethodDef def(const Doc& doc) {
    return {Name.value, reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&entry<Label, Body, F, Impl>)),
            METH_VARARGS | METH_KEYWORDS, detail::rawDoc(Name.value, withCodeResult(doc))};
}
template <Text Name, auto Body, Family F = Family::Voice, Text Label = Name>
PyMethodDef noArgs(const Doc& doc) {
    return {Name.value, &entryNoArgs<Label, Body, F, false>, METH_NOARGS, detail::rawDoc(Name.value, withCodeResult(doc))};
}

// SetControl and GetControl of both modules: parameter 9999 with a text, and asked with a key.
template <class Engine>
PyObject* setControlText(Engine& e, Call& c) {
    const char* text = nullptr;
    if (!c.positional("s", &text)) return c.bad();
    return answer(e.SetParam(9999, const_cast<char*>(text), static_cast<int>(std::strlen(text) + 1)));
}

template <class Engine>
PyObject* getControlText(Engine& e, Call& c) {
    voice::VoiceControlQuery query;
    if (!c.positional("s", &query.key)) return c.bad();
    char text[300] = {};
    query.answer = text;
    const int result = e.GetParam(9999, &query, sizeof query);
    text[sizeof text - 1] = '\0';
    return Py_BuildValue("(is)", result, result == 0 ? text : "");
}

// Runs work on a detached thread and completes on the game thread: frees the text copies,
// runs after(result), then calls the completion callable (when given) with "(I)".
void startAsync(std::function<int()> work, std::vector<const char*> copies, PyObject* completion,
                std::function<void(int)> after);

}  // namespace engine::bindings::voicecall
