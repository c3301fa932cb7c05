/*
 * Converts JSON text to Python values and Python values to JSON text, each by recursion that
 * carries its depth. Reading parses the whole text into a rapidjson document first, then toPython
 * builds the Python tree from it, with arrayToList and objectToDict calling back into toPython for
 * their contents. Writing appends to one string through appendValue. The two directions treat the
 * depth limit differently: reading gives up the whole result, writing puts null in place of the
 * value that is too deep.
 */
#include "script/PyJson.h"

#include <cmath>
#include <cstdio>

#include <rapidjson/document.h>

#include "engine/base/Log.h"
#include "script/PyRef.h"
#include "utils/JsonText.h"

namespace engine::Python {
namespace {

PyObject* toPython(const rapidjson::Value& value, int depth);

PyObject* arrayToList(const rapidjson::Value& array, int depth)
{
    PyRef list = PyRef::steal(PyList_New(0));
    for (const rapidjson::Value& item : array.GetArray()) {
        // Both references are held by PyRef, so an early return drops the half-built list and the
        // item. PyList_Append adds its own reference, which is why converted can let go of its
        // one.
        PyRef converted = PyRef::steal(toPython(item, depth + 1));
        if (!list || !converted || PyList_Append(list.get(), converted.get()) != 0)
            return nullptr;
    }
    return list.release();
}

PyObject* objectToDict(const rapidjson::Value& object, int depth)
{
    PyRef dict = PyRef::steal(PyDict_New());
    for (const auto& member : object.GetObject()) {
        // The length is passed along because a JSON name may contain an escaped zero character,
        // where a plain C string would end.
        PyRef key = PyRef::steal(PyUnicode_FromStringAndSize(member.name.GetString(), member.name.GetStringLength()));
        PyRef converted = PyRef::steal(toPython(member.value, depth + 1));
        // A repeated name overwrites the earlier value but keeps its position: {"a":1,"b":2,"a":3}
        // becomes {'a': 3, 'b': 2}.
        if (!dict || !key || !converted || PyDict_SetItem(dict.get(), key.get(), converted.get()) != 0)
            return nullptr;
    }
    return dict.release();
}

PyObject* toPython(const rapidjson::Value& value, int depth)
{
    // The root has depth 0, so 257 arrays inside one another pass if the innermost is empty; any
    // item in that one has depth 257 and is refused.
    if (depth > kMaxJsonDepth) {
        PyErr_SetString(PyExc_ValueError, "JSON nested too deeply");
        return nullptr;
    }
    switch (value.GetType()) {
    case rapidjson::kNullType:
        Py_RETURN_NONE;
    case rapidjson::kFalseType:
        Py_RETURN_FALSE;
    case rapidjson::kTrueType:
        Py_RETURN_TRUE;
    case rapidjson::kObjectType:
        return objectToDict(value, depth);
    case rapidjson::kArrayType:
        return arrayToList(value, depth);
    case rapidjson::kStringType:
        return PyUnicode_DecodeUTF8(value.GetString(), value.GetStringLength(), "replace");
    case rapidjson::kNumberType:
        // The signed test comes first and the unsigned one catches what lies above it:
        // 9223372036854775808 is one too large for int64 and is read as uint64. A number written
        // as 1.0 is a double to the parser and becomes a float, while 1 becomes an int.
        if (value.IsInt64())
            return PyLong_FromLongLong(value.GetInt64());
        if (value.IsUint64())
            return PyLong_FromUnsignedLongLong(value.GetUint64());
        return PyFloat_FromDouble(value.GetDouble());
    }
    Py_RETURN_NONE;
}

// The str's UTF-8 (lone surrogates replaced), or false with no error pending.
bool utf8Of(PyObject* text, std::string& out)
{
    // When encoding, "replace" puts a question mark for each lone surrogate. On failure out keeps
    // what it held before.
    PyRef encoded = PyRef::steal(PyUnicode_AsEncodedString(text, "utf-8", "replace"));
    if (!encoded) {
        PyErr_Clear();
        return false;
    }
    out.assign(PyBytes_AS_STRING(encoded.get()), static_cast<size_t>(PyBytes_GET_SIZE(encoded.get())));
    return true;
}

void appendValue(std::string& out, PyObject* value, int depth);

void appendKey(std::string& out, PyObject* key)
{
    // Either branch leaves text owning one reference, so its destructor is right for both. The key
    // 1 is written as the text 1, and a key whose str() fails as empty text.
    PyRef text = PyUnicode_Check(key) ? PyRef::borrow(key) : PyRef::steal(PyObject_Str(key));
    std::string utf8;
    if (!text || !utf8Of(text.get(), utf8))
        PyErr_Clear();
    appendJsonString(out, utf8);
}

void appendValue(std::string& out, PyObject* value, int depth)
{
    // This also ends the recursion for a container that holds itself: a list whose only item is
    // itself gives 257 opening brackets, then null.
    if (depth > kMaxJsonDepth) {
        out += "null";
    } else if (PyDict_Check(value)) {
        out += '{';
        PyObject *key = nullptr, *item = nullptr;
        bool first = true;
        for (Py_ssize_t at = 0; PyDict_Next(value, &at, &key, &item);) {
            if (!first)
                out += ',';
            first = false;
            appendKey(out, key);
            out += ':';
            appendValue(out, item, depth + 1);
        }
        out += '}';
    } else if (PyList_Check(value)) {
        out += '[';
        for (Py_ssize_t i = 0; i < PyList_GET_SIZE(value); ++i) {
            if (i > 0)
                out += ',';
            appendValue(out, PyList_GET_ITEM(value, i), depth + 1);
        }
        out += ']';
    } else if (PyUnicode_Check(value)) {
        std::string utf8;
        utf8Of(value, utf8);
        appendJsonString(out, utf8);
    } else if (PyLong_Check(value)) {
        // The int type's own repr is called directly, so True gives 1 instead of True, and a
        // subclass with its own repr still gives plain digits. If no text can be made, 0 is
        // written to keep the JSON well formed.
        PyRef text = PyRef::steal(PyLong_Type.tp_repr(value));
        std::string digits;
        if (text && utf8Of(text.get(), digits))
            out += digits;
        else
            out += '0';
        // The finite test is made after narrowing to single precision, so 1e39, a finite double,
        // becomes infinity and is written as null.
        PyErr_Clear();
    } else if (PyFloat_Check(value) && std::isfinite(static_cast<float>(PyFloat_AS_DOUBLE(value)))) {
        // The longest text, the largest negative float, has a sign, 39 digits, a point and 6
        // decimals: 47 characters, which fits.
        char number[64];
        std::snprintf(number, sizeof(number), "%f", static_cast<double>(static_cast<float>(PyFloat_AS_DOUBLE(value))));
        out += number;
    } else {
        out += "null";
    }
}

}  // namespace

PyObject* stringToPythonDict(std::string_view text)
{
    if (text == "{}")
        return PyDict_New();
    if (text == "[]")
        return PyList_New(0);
    // In-situ parsing decodes strings inside the buffer and the document points into it. The copy
    // is declared before the document so that it is destroyed after it.
    std::string copy(text);
    rapidjson::Document document;
    // The iterative parser does not recurse, so deeply nested text cannot use up the native stack
    // before toPython checks the depth.
    document.ParseInsitu<rapidjson::kParseIterativeFlag>(copy.data());
    if (document.HasParseError()) {
        engine::log("stringToPythonDict-->jsonParseToPaythonError %u\n", static_cast<unsigned>(document.GetParseError()));
        return nullptr;
    }
    if (!document.IsObject() && !document.IsArray())
        return nullptr;
    PyObject* result = toPython(document, 0);
    if (!result) {
        engine::log("stringToPythonDict-->jsonParseToPaythonError nested deeper than %d\n", kMaxJsonDepth);
        PyErr_Clear();
    }
    return result;
}

std::string PyToJsonString(PyObject* value)
{
    std::string out;
    appendValue(out, value, 0);
    return out;
}

}  // namespace engine::Python
