#include "bindings/EditTextBindings.h"

#include "bindings/BindingTypes.h"
#include "bindings/LabelBindings.h"
#include "bindings/NodeBindings.h"
#include "engine/renderer/TextureText.h"
#include "text/EditText.h"
#include "text/LabelTTF.h"

namespace engine::bindings {
namespace {

PyTypeObject g_editText = blankTypeObject("CEditText", 0);

using E = Methods<EditText, "EditText">;

std::string mappedFontName(const char* name) {
    const auto& names = textureFontNameMap();
    const auto it = names.find(name);
    return it == names.end() ? std::string(name) : it->second;
}

int initEditText(PyObject* self, PyObject* args, PyObject* kwargs) {
    Python::warnIfInitialised(self);
    const char *text = nullptr, *fontName = nullptr;
    float fontSize = 0, width = 0, height = 0;
    int align = 16;
    unsigned char multiLine = 0, deleteButton = 0, useLabelSprite = 1;
    if (!parseArgs(args, kwargs, "ssfff|iBBB",
                   {"", "", "", "", "", "align", "multiline", "deletebtn", "useLabelSprite"}, &text, &fontName, &fontSize, &width, &height, &align, &multiLine, &deleteButton, &useLabelSprite)) {
        reportParseFailure("CEditText");
        return 0;
    }
    return linkCreated(self, EditText::create(text, Size(width, height), align & 15, align >> 4,
                                              mappedFontName(fontName), fontSize, multiLine != 0, deleteButton != 0,
                                              useLabelSprite != 0));
}

PyObject* setMarkRange(EditText& edit, PyObject* args, PyObject* kwargs) {
    int start = -1, end = -1;
    if (!parseArgs(args, kwargs, "|ii", {"start", "end"}, &start, &end)) return nullptr;
    edit.setMarkRange(start, end);
    Py_RETURN_NONE;
}

}  // namespace

void defineEditTextType() {
    PyMethodDef* methods = buildTable(
        {
            E::def<"GetChildrenCount", [](EditText& e) { return visibleChildrenCount(e, e.getDisplayLabel()); },
                   "getChildrenCount">(),
            E::def<"GetChildren", [](EditText& e) { return childrenTuple(e.getChildren(), e.getDisplayLabel()); }>(),
            E::def<"SetString", [](EditText& e, std::string text) { e.setString(text); }>(),
            E::def<"GetString", [](EditText& e) { return e.getString(); }, "getString">(),
            E::def<"SetPrompt", [](EditText& e, std::string prompt) { e.setPrompt(prompt); }>(),
            E::def<"GetPrompt", [](EditText& e) { return e.getPrompt(); }, "getPrompt">(),
            E::def<"SetFont", [](EditText& e, std::string name, float size) {
                e.setFont(mappedFontName(name.c_str()), size);
            }>(),
            E::def<"GetFontName", [](EditText& e) { return e.getFontName(); }, "getFontName">(),
            E::def<"GetFontSize", &EditText::getFontSize, "getFontSize">(),
            E::def<"IsMultiLine", &EditText::isMultiLine, "getIsMultiLine">(),
            E::def<"SetColor", [](EditText& e, Color3B c) { e.setColor(c); }>(),
            E::def<"SetOpacity", [](EditText& e, std::uint8_t opacity) { e.setOpacity(opacity); }>(),
            E::def<"SetBackgroundColorPC", [](EditText& e, Color3B c) { e.setBackgroundColorPC(c); }>(),
            E::def<"SetPassword", [](EditText& e, std::uint8_t on) { e.setPassword(on != 0); }>(),
            E::def<"IsPassword", &EditText::isPassword, "getIsPassword">(),
            E::def<"SetAlignment", [](EditText& e, int align) { e.setAlignment(align & 15, align >> 4); }>(),
            E::def<"SetLimit", &EditText::setLimit>(),
            E::def<"GetLimit", &EditText::getLimit, "getLimit">(),
            E::def<"SetRealTimeCheck", [](EditText& e, std::uint8_t on) { e.setRealTimeCheck(on != 0); }>(),
            E::def<"GetRealTimeCheck", &EditText::getRealTimeCheck, "getRealTimeCheck">(),
            E::def<"SetMenuVisible", [](EditText& e, std::uint8_t on) { e.setMenuVisible(on != 0); }>(),
            E::def<"SetFocus", [](EditText& e, std::uint8_t on) { e.setFocus(on != 0); }>(),
            E::def<"GetFocus", &EditText::isFocused>(),
            E::def<"SetEnable", [](EditText& e, std::uint8_t on) { e.setEnable(on != 0); }>(),
            E::def<"IsEnable", &EditText::isEnable, "getIsEnable">(),
            E::def<"SetKeyboardType", &EditText::setKeyboardType>(),
            E::def<"GetKeyboardType", &EditText::getKeyboardType>(),
            E::def<"SetReturnType", &EditText::setReturnType>(),
            E::def<"GetReturnType", &EditText::getReturnType>(),
            E::def<"SetDelegate", [](EditText& e, PyObject* delegate) { e.setDelegate(delegate); }>(),
            E::def<"SetCursorPos", &EditText::setCursorPos>(),
            E::def<"GetCursorPos", &EditText::getCursorPos, "getCursorPos">(),
            E::def<"GetTextHeight", &EditText::getTextHeight, "getTextSize">(),
            E::def<"UpdateContentSize", [](EditText& e, float w, float h) { e.updateContentSize(Size(w, h)); }>(),
            E::raw<"SetMarkRange", setMarkRange>(),
            E::def<"GetMarkRange", [](EditText& e) {
                const auto [start, end] = e.getMarkRange();
                return Py_BuildValue("(ii)", start, end);
            }, "getMarkRange">(),
        },
        {nodeSet()});
    defineType(g_editText, "CEditText", methods, initEditText, false);
}

}  // namespace engine::bindings
