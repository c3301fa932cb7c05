/*
 * Exposes LabelFreeType to Python as CLabelFreeType: handlers turn Python arguments into engine
 * calls and engine results into Python objects, and defineLabelFreeTypeType binds them to the type
 * object together with the node methods. A label comes about in two ways: the constructor links an
 * empty one that InitWithFreeType fills later, while CreateWithFreeType creates and fills one in a
 * single call. A handler whose argument parsing fails returns null, so the script sees an
 * exception; a label or measurement that cannot be made is answered with None. Measuring and
 * pre-loading need no label, as they go to static functions of the engine class.
 */
#include "bindings/LabelFreeTypeBindings.h"

#include <vector>

#include "bindings/BindingTypes.h"
#include "bindings/NodeBindings.h"
#include "text/LabelFreeType.h"

namespace engine::bindings {
namespace {

// Blank until defineLabelFreeTypeType fills it in. createWithFreeType hands out its address, so
// that must have run before a script can reach the factory.
PyTypeObject g_labelFreeType = blankTypeObject("CLabelFreeType", 0);

using L = Methods<LabelFreeType, "LabelFreeType">;

// Shared by the factory and InitWithFreeType so that both accept the same arguments. The two
// pointers are borrowed from the Python strings and hold only while the call's arguments live, so
// they must not be stored.
struct FreeTypeArgs {
    const char* text = nullptr;
    const char* font = nullptr;
    float size = 0;
    // Stays 0 when the script leaves the layout out, since parsing does not touch an omitted
    // optional.
    unsigned char layout = 0;
};

// The empty names make text, font and size positional only; layout may also be given by keyword.
// The order of the pointers must follow the format string, because the compiler cannot match them
// against it.
bool parseFreeTypeArgs(PyObject* args, PyObject* kwargs, FreeTypeArgs& a) {
    return parseArgs(args, kwargs, "ssf|B", {"", "", "", "layout"}, &a.text, &a.font, &a.size, &a.layout);
}

// A label whose initialisation failed is no label: None.
PyObject* createWithFreeType(PyTypeObject*, PyObject* args, PyObject* kwargs) {
    FreeTypeArgs a;
    if (!parseFreeTypeArgs(args, kwargs, a)) return nullptr;
    LabelFreeType* label = LabelFreeType::create();
    // The test for null comes first, so initWithFreeType is never called on a label that was not
    // created.
    if (!label || !label->initWithFreeType(a.text, a.font, a.size, a.layout)) Py_RETURN_NONE;
    return toPython(made(label, &g_labelFreeType));
}

// Gives None whatever the engine's own init returns, so here None is no sign of failure as it is
// from CreateWithFreeType. The label exists already and stays linked either way.
PyObject* initWithFreeType(LabelFreeType& label, PyObject* args, PyObject* kwargs) {
    FreeTypeArgs a;
    if (!parseFreeTypeArgs(args, kwargs, a)) return nullptr;
    label.initWithFreeType(a.text, a.font, a.size, a.layout);
    Py_RETURN_NONE;
}

// Scripts give alpha before the colour, while Color4B takes it last. For example (2, -2, 128)
// means offset (2, -2) and black at alpha 128, because the three colour parts default to 0.
PyObject* enableShadow(LabelFreeType& label, PyObject* args, PyObject* kwargs) {
    float x = 0, y = 0;
    unsigned char alpha = 0, r = 0, g = 0, b = 0;
    if (!parseArgs(args, kwargs, "ffB|BBB", {"", "", "", "colorR", "colorG", "colorB"}, &x, &y, &alpha, &r, &g, &b))
        return nullptr;
    label.enableShadow(Vec2(x, y), Color4B(r, g, b, alpha), 0);
    Py_RETURN_NONE;
}

// Triples (index, x, y) read by iteration; an item that is no number counts as -1.
PyObject* setCharactersOrigin(LabelFreeType& label, PyObject* values) {
    // A str is a sequence too and has to be turned away by name: "123" has length 3 and would pass
    // the test for triples below. A refused argument leaves the label as it was and raises
    // nothing.
    if (!PySequence_Check(values) || PyUnicode_Check(values)) Py_RETURN_NONE;
    const Py_ssize_t length = PySequence_Size(values);
    // PySequence_Size gives -1 with an exception set when the length cannot be had. That exception
    // is cleared because returning None with one pending is an error in Python. Seven values are
    // refused as a whole, while an empty sequence passes, as 0 % 3 is 0.
    if (length < 0 || length % 3 != 0) {
        PyErr_Clear();
        Py_RETURN_NONE;
    }
    std::vector<float> numbers;
    PyObject* iterator = PyObject_GetIter(values);
    // PyIter_Next gives a new reference, or null both at the end and on an error. A null iterator
    // ends the loop before its first round, and the engine then receives an empty vector.
    while (PyObject* item = iterator ? PyIter_Next(iterator) : nullptr) {
        double value = PyFloat_AsDouble(item);
        // PyFloat_AsDouble also returns -1.0 for a real -1, so only the pending exception tells a
        // failure apart. It must be cleared before the next Python call. [0, 10, "x"] becomes 0,
        // 10, -1.
        if (PyErr_Occurred()) PyErr_Clear(), value = -1.0;
        numbers.push_back(static_cast<float>(value));
        // Released only after the value has been read, and on the failed path too, since each
        // round owns its item.
        Py_DECREF(item);
    }
    // The iterator may be null here, hence the X form. The clear after it drops whatever
    // PyObject_GetIter or the last PyIter_Next left pending, so that None can be returned.
    Py_XDECREF(iterator);
    PyErr_Clear();
    label.setCharactersOrigin(numbers);
    Py_RETURN_NONE;
}

// Uses PyArg_ParseTuple directly, so the three arguments are positional and required, and a bad
// one raises Python's own exception.
PyObject* getCharacterAlignParam(PyTypeObject*, PyObject* args, PyObject*) {
    const char *text = nullptr, *font = nullptr;
    float size = 0;
    if (!PyArg_ParseTuple(args, "ssf", &text, &font, &size)) return nullptr;
    std::vector<float> values;
    if (!LabelFreeType::getCharacterAlignParam(values, text, font, size)) Py_RETURN_NONE;
    // On failure PyList_New returns null with the exception set; the loop condition then skips the
    // filling and the null goes back to the caller.
    PyObject* list = PyList_New(static_cast<Py_ssize_t>(values.size()));
    // PyList_SET_ITEM takes over the reference of each new float, so nothing is released here. It
    // suits only a fresh list, as it does not release what a slot held before.
    for (std::size_t i = 0; list && i < values.size(); ++i)
        PyList_SET_ITEM(list, static_cast<Py_ssize_t>(i), PyFloat_FromDouble(values[i]));
    return list;
}

// Acts on the class and not on one label. An omitted OutlineSize is passed as 0, and what is kept
// is let go through clearPreLoadBuffer.
PyObject* preLoadChar(PyTypeObject*, PyObject* args, PyObject* kwargs) {
    const char *text = nullptr, *font = nullptr;
    float size = 0, outline = 0;
    if (!parseArgs(args, kwargs, "ssf|f", {"", "", "", "OutlineSize"}, &text, &font, &size, &outline)) return nullptr;
    LabelFreeType::preLoadBuffer(text, font, size, outline);
    Py_RETURN_NONE;
}

PyObject* clearPreLoadBuffer(PyTypeObject*, PyObject*, PyObject*) {
    LabelFreeType::clearPreLoadBuffer();
    Py_RETURN_NONE;
}

// Shared by the getters that return a point or a size. "ff" turns the two floats into Python
// floats, and the tuple is a new reference owned by the caller.
PyObject* pair(Vec2 v) { return Py_BuildValue("(ff)", v.x, v.y); }

// Takes no notice of the constructor's arguments: the label starts without text or font. The
// warning has to come before linkCreated, while self still shows whether an earlier __init__ had
// linked a label.
int initLabel(PyObject* self, PyObject*, PyObject*) {
    Python::warnIfInitialised(self);
    return linkCreated(self, LabelFreeType::create());
}

}  // namespace

// The kind of row decides what a handler receives: statik passes the type and the raw arguments,
// raw passes the label and the raw arguments, and def passes the label and values already
// converted to the C++ parameter types. A handler's signature therefore has to change together
// with its row.
void defineLabelFreeTypeType() {
    PyMethodDef* methods = buildTable(
        {
            L::statik<"CreateWithFreeType", createWithFreeType>(
                {"text: str, font: str, size: float, layout: int = 0 -> CLabelFreeType",
                 "A new label of the text in a font file of Resources/ (layout 0 horizontal, 1 vertical, 2 placed "
                 "by SetCharacterOrigin), or None when it cannot be made"}),
            L::raw<"InitWithFreeType", initWithFreeType>(
                {"text: str, font: str, size: float, layout: int = 0 -> None",
                 "Shows the text in a font file of Resources/ (layout 0 horizontal, 1 vertical, 2 placed by "
                 "SetCharacterOrigin)"}),
            L::raw<"EnableShadow", enableShadow>(
                {"offsetX: float, offsetY: float, alpha: int, colorR: int = 0, colorG: int = 0, colorB: int = 0 -> "
                 "None",
                 "Draws a shadow of the letters at the offset, in the colour (0 to 255)"}),
            L::def<"DisableShadow", &LabelFreeType::disableShadow>({nullptr, "No shadow"}),
            L::def<"EnableStroke", [](LabelFreeType& l, float size, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                                      std::uint8_t a) { l.enableStroke(Color4B(r, g, b, a), size); }>(
                                          {"size, r, g, b, a",
                                           "Draws an outline of that size around the letters, in the colour"}),
            L::def<"DisableStroke", &LabelFreeType::disableStroke>({nullptr, "No outline"}),
            L::def<"GetFontSize", &LabelFreeType::getFontSize>({nullptr, "The font size"}),
            L::def<"SetFontSize", &LabelFreeType::setFontSize>({"size", "Sets the font size"}),
            L::def<"GetFontName", [](LabelFreeType& l) { return l.getFontName(); }, "getFontName">(
                {nullptr, "The font file"}),
            L::def<"SetFontName", [](LabelFreeType& l, std::string name) { l.setFontName(name); }>(
                {"name", "Sets the font file"}),
            L::def<"GetOrigin", [](LabelFreeType& l) { return pair(l.getOrigin()); }>(
                {nullptr, "Where the first letter is placed (x, y)"}),
            L::def<"SetOrigin", &LabelFreeType::setOrigin>({"x, y", "Places the first letter"}),
            L::def<"GetLayout", [](LabelFreeType& l) { return static_cast<std::uint8_t>(l.getLayout()); }>(
                {nullptr, "How the letters are laid out (0 horizontal, 1 vertical, 2 placed one by one)"}),
            L::def<"SetLayout", [](LabelFreeType& l, std::uint8_t mode) { l.setLayout(mode); }>(
                {"layout", "Lays the letters out horizontally (0), vertically (1) or at the places given (2)"}),
            L::def<"GetCharacterSize", [](LabelFreeType& l, int i) { return pair(l.getCharacterSize(i)); }>(
                {"index", "The size of the letter at index (width, height)"}),
            L::def<"GetCharacterAdvance", [](LabelFreeType& l, int i) { return pair(l.getCharacterAdvance(i)); }>(
                {"index", "How far the letter at index moves the pen (x, y)"}),
            L::def<"GetCharacterOrigin", [](LabelFreeType& l, int i) {
                // Filled through references by the engine. They start at 0, so if the engine
                // writes nothing for an index the script reads (0.0, 0.0) and not stray memory.
                float x = 0, y = 0;
                l.getCharacterOrigin(i, x, y);
                return pair(Vec2(x, y));
            }>({"index", "Where the letter at index is placed (x, y)"}),
            L::def<"SetCharacterOrigin", &LabelFreeType::setCharacterOrigin>(
                {"index, x, y", "Places the letter at index (layout 2)"}),
            L::def<"SetCharactersOrigin", setCharactersOrigin>(
                {"values", "Places letters from a flat list of index, x, y triples (layout 2)"}),
            L::def<"GetString", [](LabelFreeType& l) { return l.getString(); }>({nullptr, "The text"}),
            L::def<"SetString", [](LabelFreeType& l, std::string text) { l.setString(text); }>(
                {"text", "Sets the text"}),
            L::def<"GetGap", &LabelFreeType::getGap>({nullptr, "The extra space between letters"}),
            L::def<"SetGap", &LabelFreeType::setGap>({"gap", "Sets the extra space between letters"}),
            L::def<"SetGradualChangeColor", [](LabelFreeType& l, std::uint8_t r0, std::uint8_t g0, std::uint8_t b0,
                                               std::uint8_t r1, std::uint8_t g1, std::uint8_t b1) {
                // Scripts give no alpha for the gradient, so both ends take the opacity displayed
                // at the time of the call. It is read once, which keeps the two ends equal.
                const std::uint8_t a = l.getDisplayedOpacity();
                l.setGradualChangeColor(Color4B(r0, g0, b0, a), Color4B(r1, g1, b1, a));
            }>({"r0, g0, b0, r1, g1, b1", "Shades the text from the first colour to the second"}),
            L::def<"SetGradualChangeHorizontal", [](LabelFreeType& l, std::uint8_t h) {
                // Every value but 0 counts as horizontal.
                l.setGradualChangeHorizontal(h != 0);
            }>({"horizontal", "Shades left to right (1) or top to bottom (0)"}),
            L::statik<"GetCharacterAlignParam", getCharacterAlignParam>(
                {"text: str, font: str, size: float -> list",
                 "Six floats per letter of the text (advance x, y, width, height, pen x, y), or None when the font "
                 "or a letter is missing"}),
            L::statik<"PreLoadChar", preLoadChar>(
                {"text: str, font: str, size: float, OutlineSize: float = 0 -> None",
                 "Makes the glyphs of the text ahead of use and keeps them"}),
            L::statik<"ClearPreLoadBuffer", clearPreLoadBuffer>({"-> None", "Lets go of the glyphs PreLoadChar kept"}),
            L::def<"RequireLabelCreateState", &LabelFreeType::getLastCreateState>(
                {nullptr, "How the last text's glyphs were made (the state the font's atlas reported)"}),
            L::def<"SetBlendFunc", [](LabelFreeType& l, int src, int dst) {
                // Braces do not allow an int to narrow silently to an unsigned type, so the casts
                // are needed to compile.
                l.setBlendFunc({static_cast<std::uint32_t>(src), static_cast<std::uint32_t>(dst)});
            }>({"source, destination", "Sets the GL blend factors the label draws with"}),
            L::def<"GetBlendFunc", [](LabelFreeType& l) {
                // "ii" reads two plain ints from the variable arguments, so the unsigned factors
                // are cast to the type the format names.
                return Py_BuildValue("(ii)", static_cast<int>(l.getBlendFunc().src), static_cast<int>(l.getBlendFunc().dst));
            }, "getBlendFunc">({nullptr, "The GL blend factors (source, destination)"}),
        },
        {nodeSet()});
    // Uses initLabel and not a factory that parses arguments, which is why the signature in the
    // help text is empty.
    defineType(g_labelFreeType, "CLabelFreeType", methods, initLabel, false, true,
               "CLabelFreeType()\n"
               "A text label of FreeType glyphs; InitWithFreeType gives it its text and font");
}

}  // namespace engine::bindings
