#include "bindings/InputBoxBindings.h"

#include "bindings/BindingTypes.h"
#include "bindings/NodeBindings.h"
#include "engine/2d/RenderTexture.h"
#include "text/InputBox.h"

namespace engine::bindings {
namespace {

PyTypeObject g_inputBox = blankTypeObject("CInputBox", 0);

using B = Methods<InputBox, "InputBox">;

// Parsed and dropped: the panel has no editor, buttons or keyboard here.
PyObject* addEditor(InputBox&, PyObject* args, PyObject* kwargs) {
    unsigned char slot = 0, multiline = 0, keyboardType = 0, returnType = 0;
    const char* text = nullptr;
    float height = 30.0f, fontSize = 16.0f;
    if (!parseArgs(args, kwargs, "Bs|ffBBB", {"", "", "height", "fontSize", "multiline", "keyboardType", "returnType"},
                   &slot, &text, &height, &fontSize, &multiline, &keyboardType, &returnType))
        return nullptr;
    Py_RETURN_NONE;
}

int initInputBox(PyObject* self, PyObject* args, PyObject* kwargs) {
    Python::warnIfInitialised(self);
    float height = 50.0f, viewSpace = 5.0f;
    if (!parseArgs(args, kwargs, "|ff", {"height", "viewSpace"}, &height, &viewSpace)) {
        reportParseFailure("CInputBox");
        return 0;
    }
    auto* box = new InputBox;
    box->autorelease();
    return linkCreated(self, box);
}

}  // namespace

void defineInputBoxType() {
    PyMethodDef* methods = buildTable(
        {
            B::def<"SetBackgroundColor", [](InputBox&, Color3B) {}>(),
            B::raw<"AddEditor", addEditor>(),
            B::def<"ChangeEditorBackground", [](InputBox&, std::string) {}>(),
            B::def<"AddBtn", [](InputBox&, std::uint8_t, float, std::string) {}>(),
            B::def<"AddBtnWithRenderTexture", [](InputBox& box, std::uint8_t slot, float width,
                                                 Opt<RenderTexture*> texture) {
                box.addBtnWithRenderTexture(slot, width, texture.value);
            }>(),
            B::def<"DoneLayout", [](InputBox&) {}>(),
            B::def<"SetDelegate", [](InputBox&, PyObject*) {}>(),
            B::def<"ShowKeyboard", [](InputBox&) {}>(),
            B::def<"HideKeyboard", &InputBox::hideKeyboard>(),
            B::def<"SetString", [](InputBox&, std::string) {}>(),
            B::def<"GetString", [](InputBox& box) { return box.getString(); }, "getString">(),
            B::def<"SetCursorPos", [](InputBox&, int) {}>(),
            B::def<"GetCursorPos", [](InputBox&) { return 0; }, "getCursorPos">(),
            B::def<"ReplaceBtnImage", [](InputBox&, std::uint8_t, std::string) {}>(),
            B::def<"SetPrompt", [](InputBox&, std::string) {}>(),
            B::def<"SetLimit", &InputBox::setLimit>(),
            B::def<"RemoveButtonBySlot", [](InputBox&, std::uint8_t) {}>(),
        },
        {nodeSet()});
    defineType(g_inputBox, "CInputBox", methods, initInputBox, false);
}

}  // namespace engine::bindings
