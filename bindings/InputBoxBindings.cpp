/*
 * Gives scripts a CInputBox type with the full method set of an input panel, nearly all of it
 * without effect. Most entries are empty lambdas whose parameter lists still state the arguments a
 * script passes, so scripts written for the real panel keep running. Four entries reach the
 * InputBox object: AddBtnWithRenderTexture, HideKeyboard, GetString and SetLimit. The node methods
 * come in through nodeSet, so the box can be handled like other nodes.
 */
#include "bindings/InputBoxBindings.h"

#include "bindings/BindingTypes.h"
#include "bindings/NodeBindings.h"
#include "engine/2d/RenderTexture.h"
#include "text/InputBox.h"

namespace engine::bindings {
namespace {

// Local to this file and blank until defineInputBoxType fills it.
PyTypeObject g_inputBox = blankTypeObject("CInputBox", 0);

using B = Methods<InputBox, "InputBox">;

// Parsed and dropped: the panel has no editor, buttons or keyboard here.
PyObject* addEditor(InputBox&, PyObject* args, PyObject* kwargs) {
    // Each variable's type has to match its format letter, B for unsigned char and f for float,
    // and the addresses must follow the order of the format. Slot and text are required; the other
    // five keep these initial values when omitted.
    unsigned char slot = 0, multiline = 0, keyboardType = 0, returnType = 0;
    const char* text = nullptr;
    float height = 30.0f, fontSize = 16.0f;
    if (!parseArgs(args, kwargs, "Bs|ffBBB", {"", "", "height", "fontSize", "multiline", "keyboardType", "returnType"},
                   &slot, &text, &height, &fontSize, &multiline, &keyboardType, &returnType))
        return nullptr;
    // Reached after a successful parse, so a call with wrong arguments still raises even though a
    // correct one has no effect.
    Py_RETURN_NONE;
}

int initInputBox(PyObject* self, PyObject* args, PyObject* kwargs) {
    Python::warnIfInitialised(self);
    float height = 50.0f, viewSpace = 5.0f;
    if (!parseArgs(args, kwargs, "|ff", {"height", "viewSpace"}, &height, &viewSpace)) {
        // Returning 0 tells Python that construction succeeded, so the script gets a wrapper with
        // no InputBox linked to it. No box has been created at this point, so nothing needs
        // freeing.
        reportParseFailure("CInputBox");
        return 0;
    }
    auto* box = new InputBox;
    // Hands the reference from new to the autorelease pool. Linking follows at once, before the
    // pool gives that reference up.
    box->autorelease();
    return linkCreated(self, box);
}

}  // namespace

void defineInputBoxType() {
    PyMethodDef* methods = buildTable(
        {
            B::def<"SetBackgroundColor", [](InputBox&, Color3B) {}>(
                {"r, g, b", "Does nothing on this platform (the input panel shows nothing here)"}),
            B::raw<"AddEditor", addEditor>(
                {"slot: int, text: str, height: float = 30, fontSize: float = 16, multiline: bool = False, "
                 "keyboardType: int = 0, returnType: int = 0 -> None",
                 "Does nothing on this platform (no editor line)"}),
            B::def<"ChangeEditorBackground", [](InputBox&, std::string) {}>({"image", "Does nothing on this platform"}),
            B::def<"AddBtn", [](InputBox&, std::uint8_t, float, std::string) {}>(
                {"slot, width, image", "Does nothing on this platform (no buttons)"}),
            B::def<"AddBtnWithRenderTexture", [](InputBox& box, std::uint8_t slot, float width,
                                                 Opt<RenderTexture*> texture) {
                // The texture's value can be null and is passed on as it is, so the null case is
                // left to addBtnWithRenderTexture.
                box.addBtnWithRenderTexture(slot, width, texture.value);
            }>({"slot, width, texture", "Reads the CRenderTexture's button image; nothing is shown on this platform"}),
            B::def<"DoneLayout", [](InputBox&) {}>({nullptr, "Does nothing on this platform"}),
            B::def<"SetDelegate", [](InputBox&, PyObject*) {}>(
                {"delegate", "Does nothing on this platform (the delegate is never called)"}),
            B::def<"ShowKeyboard", [](InputBox&) {}>({nullptr, "Does nothing on this platform (no soft keyboard)"}),
            B::def<"HideKeyboard", &InputBox::hideKeyboard>(
                {nullptr, "Stops the panel taking touches (there is no soft keyboard here)"}),
            B::def<"SetString", [](InputBox&, std::string) {}>({"text", "Does nothing on this platform"}),
            B::def<"GetString", [](InputBox& box) { return box.getString(); }, "getString">(
                {nullptr, "The panel's text ('' on this platform)"}),
            B::def<"SetCursorPos", [](InputBox&, int) {}>({"position", "Does nothing on this platform"}),
            B::def<"GetCursorPos", [](InputBox&) { return 0; }, "getCursorPos">(
                {nullptr, "Answers 0 on this platform"}),
            B::def<"ReplaceBtnImage", [](InputBox&, std::uint8_t, std::string) {}>(
                {"slot, image", "Does nothing on this platform"}),
            B::def<"SetPrompt", [](InputBox&, std::string) {}>({"prompt", "Does nothing on this platform"}),
            B::def<"SetLimit", &InputBox::setLimit>({"limit", "Keeps the most characters the panel would take"}),
            B::def<"RemoveButtonBySlot", [](InputBox&, std::uint8_t) {}>({"slot", "Does nothing on this platform"}),
        },
        {nodeSet()});
    defineType(g_inputBox, "CInputBox", methods, initInputBox, false, true,
               "CInputBox(height: float = 50, viewSpace: float = 5)\n"
               "The input panel of mobile platforms; it shows nothing here");
}

}  // namespace engine::bindings
