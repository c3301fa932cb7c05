/*
 * Gives scripts the engine's UTF8String as the type CUTF8String. Text coming in through the
 * constructor, InsertString or AppendString passes textArgument, which turns str or bytes into
 * engine text; text going out is wrapped in ScriptText and passes toPython. Both sides rely on the
 * same three-byte surrogate form for stray bytes, so changing one alone breaks the round trip.
 * defineUTF8StringType ties the functions to the type object, which starts blank, and has to run
 * before scripts use it.
 */
#include "bindings/UTF8StringBindings.h"

#include <optional>

#include "bindings/ByteValues.h"
#include "bindings/BindingTypes.h"
#include "utils/UTF8String.h"
#include "utils/UTF8StringSplit.h"
#include "script/PyRef.h"

namespace engine::bindings {

PyTypeObject CUTF8StringType = blankTypeObject("CUTF8String", 0);

namespace {

// Text as the engine string holds it. A byte that is not part of a UTF-8 sequence is kept as
// its own character: it travels as the lone surrogate U+DC80..U+DCFF (the form Python's
// "surrogateescape" gives such bytes), so the splitter never stops at it and no text after it
// is lost. Scripts give str or bytes; results are str with those surrogates passed through.
struct ScriptText {
    std::string utf8;
};

// Takes one character per round; where utf8CharLength finds no sequence it writes a surrogate and
// moves on by one byte, so the loop ends on any input. The result can grow to three times the
// input's length, and the reserve is only a starting size.
std::string escapeStrayBytes(std::string_view raw) {
    std::string out;
    out.reserve(raw.size());
    while (!raw.empty()) {
        std::size_t length = utf8CharLength(raw);
        if (length > 0) {
            out.append(raw.substr(0, length));
        } else {
            // Byte 0xC4, for example, gives code 0xDCC4, which the next three lines write as the
            // bytes ED B3 84, the ordinary three-byte UTF-8 pattern.
            const unsigned code = 0xDC00u + static_cast<unsigned char>(raw[0]);
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
            length = 1;
        }
        raw.remove_prefix(length);
    }
    return out;
}

PyObject* toPython(const ScriptText& text) {
    return PyUnicode_DecodeUTF8(text.utf8.data(), static_cast<Py_ssize_t>(text.utf8.size()), "surrogatepass");
}

// The engine form of a script's text: a str encoded with its surrogates passed, any other
// bytes-like object with its stray bytes escaped; nothing (with TypeError) otherwise.
std::optional<std::string> textArgument(PyObject* object) {
    if (PyUnicode_Check(object)) {
        // Scripts may hand back text that toPython gave them, surrogates included, and a strict
        // encode would refuse it. PyRef owns the encoded bytes, so they are copied out before it
        // goes, by size, which keeps embedded zero characters.
        Python::PyRef encoded = Python::PyRef::steal(PyUnicode_AsEncodedString(object, "utf-8", "surrogatepass"));
        if (!encoded) return std::nullopt;
        return std::string(PyBytes_AS_STRING(encoded.get()), static_cast<std::size_t>(PyBytes_GET_SIZE(encoded.get())));
    }
    Py_buffer view;
    if (PyObject_GetBuffer(object, &view, PyBUF_SIMPLE) < 0) {
        // Replaces the buffer protocol's own error with one that names both accepted kinds of
        // argument.
        PyErr_Format(PyExc_TypeError, "a str or bytes-like object is required, not %.100s", Py_TYPE(object)->tp_name);
        return std::nullopt;
    }
    // The copy has to be made while the view is held; view.buf must not be read after the release.
    std::string text = escapeStrayBytes({static_cast<const char*>(view.buf), static_cast<std::size_t>(view.len)});
    PyBuffer_Release(&view);
    return text;
}

using U = Methods<UTF8String, "UTF8String">;

PyObject* insertString(UTF8String& s, PyObject* args, PyObject*) {
    PyObject* object = nullptr;
    unsigned index = 0;
    if (!PyArg_ParseTuple(args, "OI", &object, &index)) return nullptr;
    auto text = textArgument(object);
    if (!text) return nullptr;
    s.insertString(*text, index);
    Py_RETURN_NONE;
}

PyObject* appendString(UTF8String& s, PyObject* args, PyObject*) {
    PyObject* object = nullptr;
    if (!PyArg_ParseTuple(args, "O", &object)) return nullptr;
    auto text = textArgument(object);
    if (!text) return nullptr;
    s.appendString(*text);
    Py_RETURN_NONE;
}

PyObject* charList(UTF8String& s) {
    const auto& characters = s.characters();
    PyObject* list = PyList_New(static_cast<Py_ssize_t>(characters.size()));
    if (!list) return nullptr;
    for (std::size_t i = 0; i < characters.size(); ++i) {
        PyObject* item = toPython(ScriptText{characters[i]});
        if (!item) {
            // Slots not yet filled are null, which list deallocation accepts; the items stored so
            // far are freed with the list.
            Py_DECREF(list);
            return nullptr;
        }
        // The list takes over the reference to item, so there is no decref here.
        PyList_SET_ITEM(list, static_cast<Py_ssize_t>(i), item);
    }
    return list;
}

UTF8String* createString(PyObject* args, PyObject*) {
    PyObject* object = nullptr;
    std::optional<std::string> text;
    if (!PyArg_ParseTuple(args, "O", &object) || !(text = textArgument(object))) {
        reportParseFailure("UTF8String");
        return nullptr;
    }
    return new UTF8String(*text, false);
}

}  // namespace

void defineUTF8StringType() {
    // The lambdas wrap returned text in ScriptText so that it goes out through toPython above.
    // ToGBK returns Bytes instead, since GBK data is not UTF-8 and could not be decoded that way.
    PyMethodDef* table = buildTable(
        {
            U::def<"Length", [](UTF8String& s) { return static_cast<unsigned>(s.length()); }, "length">(
                {nullptr,
                 "The number of characters"}),
            U::def<"GetCharAt", [](UTF8String& s, unsigned i) { return ScriptText{s.getCharAt(i)}; }, "getCharAt">(
                {"index",
                 "The character at index (the last one past the end; '' when empty)"}),
            U::def<"GetCharList", charList>({nullptr, "The characters (a list)"}),
            U::def<"GetSubString", [](UTF8String& s, int a, int b) { return ScriptText{s.getSubString(a, b)}; },
                   "getSubString">(
                       {"start, end",
                        "The characters from start up to end, as a slice (negative counts from the end)"}),
            U::def<"GetString", [](UTF8String& s) { return ScriptText{s.getString()}; }, "getString">(
                {nullptr,
                 "The whole text"}),
            U::raw<"InsertString", insertString, "insertString">(
                {"text: str or bytes, index: int -> None",
                 "Inserts text before the character at index"}),
            U::raw<"AppendString", appendString, "appendString">(
                {"text: str or bytes -> None",
                 "Adds text at the end"}),
            U::def<"DeleteChars", &UTF8String::deleteCharactersInRange, "deleteCharactersInRange">(
                {"start, count",
                 "Removes count characters from start"}),
            U::def<"ToGBK", [](UTF8String& s) { return Bytes{s.toGBK()}; }, "toGBK">(
                {nullptr,
                 "The text in the GBK encoding (bytes)"}),
            U::def<"HasChineseChar", [](UTF8String& s, bool) { return s.hasChineseChar(); }, "hasChineseChar">(
                {"unused",
                 "Whether the text holds a Chinese character"}),
        },
        {baseSet()});
    defineType(CUTF8StringType, "CUTF8String", table, initOwned<createString>, false, true,
               "CUTF8String(text: str, /)\nA text counted in characters rather than bytes");
}

}  // namespace engine::bindings
