#include "bindings/TextFieldBindings.h"

#include "bindings/BindingTypes.h"
#include "bindings/LabelBindings.h"
#include "text/TextFieldTTF.h"

namespace engine::bindings {
namespace {

PyTypeObject g_textField = blankTypeObject("CTextFieldTTF", 0);

using F = Methods<TextFieldTTF, "TextFieldTTF">;

int initTextField(PyObject* self, PyObject* args, PyObject* kwargs) {
    Python::warnIfInitialised(self);
    const char *placeHolder = nullptr, *fontName = nullptr;
    float fontSize = 0;
    if (!parseArgs(args, kwargs, "ssf", {"", "", ""}, &placeHolder, &fontName, &fontSize)) {
        reportParseFailure("TextFieldTTF");
        return 0;
    }
    return linkCreated(self, TextFieldTTF::textFieldWithPlaceHolder(placeHolder, fontName, fontSize));
}

}  // namespace

void defineTextFieldType() {
    PyMethodDef* methods = buildTable(
        {
            F::def<"AttachWithIME", [](TextFieldTTF& f) { return f.attachWithIME(); }, "attachWithIME">(),
            F::def<"DetachWithIME", [](TextFieldTTF& f) { return f.detachWithIME(); }, "detachWithIME">(),
            // The whole count: a byte would wrap past 255 characters.
            F::def<"GetCharCount", [](TextFieldTTF& f) { return f.getCharCount(); }, "getCharCount">(),
            F::def<"SetColor3BSpaceHolder", [](TextFieldTTF& f, Color3B c) { f.setColorSpaceHolder(c); },
                   "setColorSpaceHolder">(),
            F::def<"SetColor4BSpaceHolder", [](TextFieldTTF& f, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                                               std::uint8_t a) { f.setColorSpaceHolder(Color4B(r, g, b, a)); },
                   "setColorSpaceHolder">(),
            F::def<"SetTextColor", [](TextFieldTTF& f, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
                f.setTextColor(Color4B(r, g, b, a));
            }, "setTextColor">(),
            F::def<"SetPlaceHolder", [](TextFieldTTF& f, std::string text) { f.setPlaceHolder(text); },
                   "setPlaceHolder">(),
            F::def<"GetPlaceHolder", [](TextFieldTTF& f) { return f.getPlaceHolder(); }, "getPlaceHolder">(),
            F::def<"SetSecureTextEntry", [](TextFieldTTF& f, std::uint8_t flag) { f.setSecureTextEntry(flag != 0); },
                   "setSecureTextEntry">(),
            F::def<"IsSecureTextEntry", [](TextFieldTTF& f) { return f.isSecureTextEntry(); }, "isSecureTextEntry">(),
            F::def<"SetDelegate", [](TextFieldTTF& f, PyObject* delegate) { f.setDelegate(delegate); },
                   "setDelegate">(),
            F::def<"SetSupportEnterChar", [](TextFieldTTF& f, std::uint8_t flag) { f.setSupportEnterChar(flag != 0); },
                   "setSupportEnterChar">(),
            F::def<"GetSupportEnterChar", [](TextFieldTTF& f) { return f.getSupportEnterChar(); },
                   "getSupportEnterChar">(),
        },
        // CLabel's table: the label set, then the node and base sets.
        {labelType()->tp_methods});
    defineType(g_textField, "CTextFieldTTF", methods, initTextField, false);
}

}  // namespace engine::bindings
