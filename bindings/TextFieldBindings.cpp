/*
 * Lets scripts create and drive a TextFieldTTF through the Python type CTextFieldTTF.
 * defineTextFieldType joins the field's own methods to the label's table and defines the type with
 * initTextField as its initialiser. When a script constructs an object, initTextField parses the
 * arguments, asks the engine for a field and links it to the Python object. Later method calls
 * reach that field as a C++ reference, through small lambdas that convert flags and colours.
 * Typing events travel the other way, to the delegate a script sets.
 */
#include "bindings/TextFieldBindings.h"

#include "bindings/BindingTypes.h"
#include "bindings/LabelBindings.h"
#include "text/TextFieldTTF.h"

namespace engine::bindings {
namespace {

// Private to this source file: other C++ code can set the type up through defineTextFieldType but
// cannot name the type object itself.
PyTypeObject g_textField = blankTypeObject("CTextFieldTTF", 0);

using F = Methods<TextFieldTTF, "TextFieldTTF">;

// Follows Python's initialiser convention, where 0 means success and a negative result means an
// exception is pending. The C++ field is made here, during initialisation, so a Python object that
// has not been through this function has no field behind it.
int initTextField(PyObject* self, PyObject* args, PyObject* kwargs) {
    // Comes before the parsing, so a repeated __init__ on the same object is noticed even when its
    // arguments are bad.
    Python::warnIfInitialised(self);
    // Both pointers refer to text owned by the argument strings. They hold for the duration of
    // this call, which is why the field is created before returning.
    const char *placeHolder = nullptr, *fontName = nullptr;
    float fontSize = 0;
    // The three arguments are required, since the format has no optional part. The f code also
    // takes a Python integer, so a size of 24 arrives as 24.0.
    if (!parseArgs(args, kwargs, "ssf", {"", "", ""}, &placeHolder, &fontName, &fontSize)) {
        reportParseFailure("TextFieldTTF");
        // Answers success after the report, so a script with bad arguments gets an object and no
        // exception. linkCreated has not run at this point, so no field is linked to that object.
        return 0;
    }
    // The result of linkCreated becomes the initialiser's result, so that function decides whether
    // construction succeeds from here on.
    return linkCreated(self, TextFieldTTF::textFieldWithPlaceHolder(placeHolder, fontName, fontSize));
}

}  // namespace

// The label type must have its method table before this runs, because labelType()->tp_methods is
// read here to give the field the label, node and base methods. The lambdas have work to do: those
// for the placeholder colour select the Color3B or the Color4B overload, and those for the
// switches turn a byte into a bool, so 0 is off while 1 or 5 is on.
void defineTextFieldType() {
    PyMethodDef* methods = buildTable(
        {
            F::def<"AttachWithIME", [](TextFieldTTF& f) { return f.attachWithIME(); }, "attachWithIME">(
                {nullptr,
                 "Starts typing into the field (opens the keyboard); whether it did"}),
            F::def<"DetachWithIME", [](TextFieldTTF& f) { return f.detachWithIME(); }, "detachWithIME">(
                {nullptr,
                 "Stops typing into the field; whether it did"}),
            // The whole count: a byte would wrap past 255 characters.
            F::def<"GetCharCount", [](TextFieldTTF& f) { return f.getCharCount(); }, "getCharCount">(
                {nullptr,
                 "The number of characters typed"}),
            F::def<"SetColor3BSpaceHolder", [](TextFieldTTF& f, Color3B c) { f.setColorSpaceHolder(c); },
                   "setColorSpaceHolder">({"r, g, b", "Sets the colour of the placeholder text"}),
            F::def<"SetColor4BSpaceHolder", [](TextFieldTTF& f, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                                               std::uint8_t a) { f.setColorSpaceHolder(Color4B(r, g, b, a)); },
                   "setColorSpaceHolder">({"r, g, b, a", "Sets the colour and opacity of the placeholder text"}),
            F::def<"SetTextColor", [](TextFieldTTF& f, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
                // Packs four separate bytes into the one colour the field takes, opacity last:
                // 255, 0, 0, 128 gives red at about half opacity.
                f.setTextColor(Color4B(r, g, b, a));
            }, "setTextColor">({"r, g, b, a", "Sets the colour of the typed text"}),
            F::def<"SetPlaceHolder", [](TextFieldTTF& f, std::string text) { f.setPlaceHolder(text); },
                   "setPlaceHolder">({"text", "Sets the text shown while the field is empty"}),
            F::def<"GetPlaceHolder", [](TextFieldTTF& f) { return f.getPlaceHolder(); }, "getPlaceHolder">(
                {nullptr,
                 "The text shown while the field is empty"}),
            F::def<"SetSecureTextEntry", [](TextFieldTTF& f, std::uint8_t flag) { f.setSecureTextEntry(flag != 0); },
                   "setSecureTextEntry">({"secure",
                                          "Shows the typed characters as dots when not 0; GetString then answers "
                                          "the dots too ('\u2022\u2022\u2022' for abc), so keep what is typed "
                                          "from the delegate's OnInsertText and OnDeleteBackward"}),
            F::def<"IsSecureTextEntry", [](TextFieldTTF& f) { return f.isSecureTextEntry(); }, "isSecureTextEntry">(
                {nullptr,
                 "Whether typed characters show as dots"}),
            F::def<"SetDelegate", [](TextFieldTTF& f, PyObject* delegate) { f.setDelegate(delegate); },
                   "setDelegate">({"delegate",
                                  "Sets the object whose methods hear the field's typing events, kept by the field "
                                  "(a method it lacks objects to nothing; an answer is read as True or False): "
                                  "OnInsertText(field, text, length), text as typed and length its bytes, answering "
                                  "True refuses it, and for the Enter key ('\\n', 1) keeps the field attached "
                                  "(any other answer detaches it); OnDeleteBackward(field, text, length) on a "
                                  "backspace, text the last character and length its bytes, answering True keeps "
                                  "it; OnDeleteBackwardNotify(field) on a backspace in an empty field; "
                                  "OnAttachWithIME(field) and OnDetachWithIME(field) before attaching and "
                                  "detaching, answering True refuses it; OnKeyPressed(code) while attached for "
                                  "Escape (6), Tab (9), the arrows (Left 37, Up 38, Right 39, Down 40) and F1 ... "
                                  "F12 (112 ... 123); OnKeyboardWillShow(field, info), OnKeyboardDidShow, "
                                  "OnKeyboardWillHide and OnKeyboardDidHide when attaching and detaching, info "
                                  "((x, y, width, height), (x, y, width, height), 0.01) with the window's rectangle "
                                  "twice; OnTextExtra(field) is never called here. The answers of OnKeyPressed, "
                                  "OnDeleteBackwardNotify and the keyboard methods are not used"}),
            F::def<"SetSupportEnterChar", [](TextFieldTTF& f, std::uint8_t flag) { f.setSupportEnterChar(flag != 0); },
                   "setSupportEnterChar">({"support", "Lets the Enter key insert a new line when not 0"}),
            F::def<"GetSupportEnterChar", [](TextFieldTTF& f) { return f.getSupportEnterChar(); },
                   "getSupportEnterChar">({nullptr, "Whether the Enter key inserts a new line"}),
        },
        // CLabel's table: the label set, then the node and base sets.
        {labelType()->tp_methods});
    // Passing initTextField makes the type constructible from scripts, so CTextFieldTTF("Name",
    // "font.ttf", 24) yields a new field on each call, where the manager types offer GetInstance
    // for a single shared object.
    defineType(g_textField, "CTextFieldTTF", methods, initTextField, false, true,
               "CTextFieldTTF(placeHolder: str, fontName: str, fontSize: float)\n"
               "A label the player types into while it is attached (AttachWithIME), in a font file (of "
               "Resources/ or an absolute path) or a system font. It shows placeHolder while it is empty and "
               "detached (a system-font field: whenever empty); a field in a font file shows a caret while "
               "attached, which GetString answers with the text ('ab\\x08|')");
}

}  // namespace engine::bindings
