#include "bindings/LabelFreeTypeBindings.h"

#include <vector>

#include "bindings/BindingTypes.h"
#include "bindings/NodeBindings.h"
#include "text/LabelFreeType.h"

namespace engine::bindings {
namespace {

PyTypeObject g_labelFreeType = blankTypeObject("CLabelFreeType", 0);

using L = Methods<LabelFreeType, "LabelFreeType">;

struct FreeTypeArgs {
    const char* text = nullptr;
    const char* font = nullptr;
    float size = 0;
    unsigned char layout = 0;
};

bool parseFreeTypeArgs(PyObject* args, PyObject* kwargs, FreeTypeArgs& a) {
    return parseArgs(args, kwargs, "ssf|B", {"", "", "", "layout"}, &a.text, &a.font, &a.size, &a.layout);
}

// A label whose initialisation failed is no label: None.
PyObject* createWithFreeType(PyTypeObject*, PyObject* args, PyObject* kwargs) {
    FreeTypeArgs a;
    if (!parseFreeTypeArgs(args, kwargs, a)) return nullptr;
    LabelFreeType* label = LabelFreeType::create();
    if (!label || !label->initWithFreeType(a.text, a.font, a.size, a.layout)) Py_RETURN_NONE;
    return toPython(made(label, &g_labelFreeType));
}

PyObject* initWithFreeType(LabelFreeType& label, PyObject* args, PyObject* kwargs) {
    FreeTypeArgs a;
    if (!parseFreeTypeArgs(args, kwargs, a)) return nullptr;
    label.initWithFreeType(a.text, a.font, a.size, a.layout);
    Py_RETURN_NONE;
}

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
    if (!PySequence_Check(values) || PyUnicode_Check(values)) Py_RETURN_NONE;
    const Py_ssize_t length = PySequence_Size(values);
    if (length < 0 || length % 3 != 0) {
        PyErr_Clear();
        Py_RETURN_NONE;
    }
    std::vector<float> numbers;
    PyObject* iterator = PyObject_GetIter(values);
    while (PyObject* item = iterator ? PyIter_Next(iterator) : nullptr) {
        double value = PyFloat_AsDouble(item);
        if (PyErr_Occurred()) PyErr_Clear(), value = -1.0;
        numbers.push_back(static_cast<float>(value));
        Py_DECREF(item);
    }
    Py_XDECREF(iterator);
    PyErr_Clear();
    label.setCharactersOrigin(numbers);
    Py_RETURN_NONE;
}

PyObject* getCharacterAlignParam(PyTypeObject*, PyObject* args, PyObject*) {
    const char *text = nullptr, *font = nullptr;
    float size = 0;
    if (!PyArg_ParseTuple(args, "ssf", &text, &font, &size)) return nullptr;
    std::vector<float> values;
    if (!LabelFreeType::getCharacterAlignParam(values, text, font, size)) Py_RETURN_NONE;
    PyObject* list = PyList_New(static_cast<Py_ssize_t>(values.size()));
    for (std::size_t i = 0; list && i < values.size(); ++i)
        PyList_SET_ITEM(list, static_cast<Py_ssize_t>(i), PyFloat_FromDouble(values[i]));
    return list;
}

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

PyObject* pair(Vec2 v) { return Py_BuildValue("(ff)", v.x, v.y); }

int initLabel(PyObject* self, PyObject*, PyObject*) {
    Python::warnIfInitialised(self);
    return linkCreated(self, LabelFreeType::create());
}

}  // namespace

void defineLabelFreeTypeType() {
    PyMethodDef* methods = buildTable(
        {
            L::statik<"CreateWithFreeType", createWithFreeType>(),
            L::raw<"InitWithFreeType", initWithFreeType>(),
            L::raw<"EnableShadow", enableShadow>(),
            L::def<"DisableShadow", &LabelFreeType::disableShadow>(),
            L::def<"EnableStroke", [](LabelFreeType& l, float size, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                                      std::uint8_t a) { l.enableStroke(Color4B(r, g, b, a), size); }>(),
            L::def<"DisableStroke", &LabelFreeType::disableStroke>(),
            L::def<"GetFontSize", &LabelFreeType::getFontSize>(),
            L::def<"SetFontSize", &LabelFreeType::setFontSize>(),
            L::def<"GetFontName", [](LabelFreeType& l) { return l.getFontName(); }, "getFontName">(),
            L::def<"SetFontName", [](LabelFreeType& l, std::string name) { l.setFontName(name); }>(),
            L::def<"GetOrigin", [](LabelFreeType& l) { return pair(l.getOrigin()); }>(),
            L::def<"SetOrigin", &LabelFreeType::setOrigin>(),
            L::def<"GetLayout", [](LabelFreeType& l) { return static_cast<std::uint8_t>(l.getLayout()); }>(),
            L::def<"SetLayout", [](LabelFreeType& l, std::uint8_t mode) { l.setLayout(mode); }>(),
            L::def<"GetCharacterSize", [](LabelFreeType& l, int i) { return pair(l.getCharacterSize(i)); }>(),
            L::def<"GetCharacterAdvance", [](LabelFreeType& l, int i) { return pair(l.getCharacterAdvance(i)); }>(),
            L::def<"GetCharacterOrigin", [](LabelFreeType& l, int i) {
                float x = 0, y = 0;
                l.getCharacterOrigin(i, x, y);
                return pair(Vec2(x, y));
            }>(),
            L::def<"SetCharacterOrigin", &LabelFreeType::setCharacterOrigin>(),
            L::def<"SetCharactersOrigin", setCharactersOrigin>(),
            L::def<"GetString", [](LabelFreeType& l) { return l.getString(); }>(),
            L::def<"SetString", [](LabelFreeType& l, std::string text) { l.setString(text); }>(),
            L::def<"GetGap", &LabelFreeType::getGap>(),
            L::def<"SetGap", &LabelFreeType::setGap>(),
            L::def<"SetGradualChangeColor", [](LabelFreeType& l, std::uint8_t r0, std::uint8_t g0, std::uint8_t b0,
                                               std::uint8_t r1, std::uint8_t g1, std::uint8_t b1) {
                const std::uint8_t a = l.getDisplayedOpacity();
                l.setGradualChangeColor(Color4B(r0, g0, b0, a), Color4B(r1, g1, b1, a));
            }>(),
            L::def<"SetGradualChangeHorizontal", [](LabelFreeType& l, std::uint8_t h) {
                l.setGradualChangeHorizontal(h != 0);
            }>(),
            L::statik<"GetCharacterAlignParam", getCharacterAlignParam>(),
            L::statik<"PreLoadChar", preLoadChar>(),
            L::statik<"ClearPreLoadBuffer", clearPreLoadBuffer>(),
            L::def<"RequireLabelCreateState", &LabelFreeType::getLastCreateState>(),
            L::def<"SetBlendFunc", [](LabelFreeType& l, int src, int dst) {
                l.setBlendFunc({static_cast<std::uint32_t>(src), static_cast<std::uint32_t>(dst)});
            }>(),
            L::def<"GetBlendFunc", [](LabelFreeType& l) {
                return Py_BuildValue("(ii)", static_cast<int>(l.getBlendFunc().src), static_cast<int>(l.getBlendFunc().dst));
            }, "getBlendFunc">(),
        },
        {nodeSet()});
    defineType(g_labelFreeType, "CLabelFreeType", methods, initLabel, false);
}

}  // namespace engine::bindings
