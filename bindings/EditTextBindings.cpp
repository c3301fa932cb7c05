/*
 * Lets scripts create and control an EditText field through a Python type. Most methods are thin
 * lambdas that convert flags, sizes, colours and packed alignments, then call the field, which
 * holds all the state. Font names pass through one shared lookup, both at creation and in SetFont.
 * The label that displays the text is a child of the field, so the child queries leave it out.
 * defineEditTextType has to run before a script creates a field.
 */
#include "bindings/EditTextBindings.h"

#include "bindings/BindingTypes.h"
#include "bindings/LabelBindings.h"
#include "bindings/NodeBindings.h"
#include "engine/renderer/TextureText.h"
#include "text/EditText.h"
#include "text/LabelTTF.h"

namespace engine::bindings {
namespace {

// Filled in by defineEditTextType; until then it holds only the blank start.
PyTypeObject g_editText = blankTypeObject("CEditText", 0);

using E = Methods<EditText, "EditText">;

// Looks the name up once and gives it back unchanged when the map has no entry, so real font names
// and paths work as well as mapped ones. A mapped result is not looked up again. The result is a
// copy, so it stays valid if the map changes later.
std::string mappedFontName(const char* name) {
    const auto& names = textureFontNameMap();
    const auto it = names.find(name);
    return it == names.end() ? std::string(name) : it->second;
}

// Unlike a usual Python constructor, this one does not raise on bad arguments: they are reported,
// and the script gets an object to which no field was linked.
int initEditText(PyObject* self, PyObject* args, PyObject* kwargs) {
    Python::warnIfInitialised(self);
    const char *text = nullptr, *fontName = nullptr;
    float fontSize = 0, width = 0, height = 0;
    // Horizontal and vertical alignment share one int. The default 16 gives 16 & 15 = 0
    // horizontally and 16 >> 4 = 1 vertically; 33 would give 1 and 2.
    int align = 16;
    unsigned char multiLine = 0, deleteButton = 0, useLabelSprite = 1;
    // The five empty names make text, font and sizes positional only, while the last four may come
    // by keyword. Omitted ones keep the values set above, so the label sprite is on unless the
    // script turns it off. The two strings point into the script's own objects and are not to be
    // freed or kept past the call.
    if (!parseArgs(args, kwargs, "ssfff|iBBB",
                   {"", "", "", "", "", "align", "multiline", "deletebtn", "useLabelSprite"}, &text, &fontName, &fontSize, &width, &height, &align, &multiLine, &deleteButton, &useLabelSprite)) {
        // No error may be left pending after this, because the 0 below tells Python that the
        // constructor succeeded, and Python raises SystemError when success comes with an error
        // set.
        reportParseFailure("CEditText");
        return 0;
    }
    // The packed alignment is split here and the byte flags become bools, so EditText sees neither
    // of the script's encodings. The font name is mapped before the field is created, so the field
    // starts with the mapped name.
    return linkCreated(self, EditText::create(text, Size(width, height), align & 15, align >> 4,
                                              mappedFontName(fontName), fontSize, multiLine != 0, deleteButton != 0,
                                              useLabelSprite != 0));
}

// Parses its own arguments because both are optional. Bad arguments raise here, unlike in the
// constructor.
PyObject* setMarkRange(EditText& edit, PyObject* args, PyObject* kwargs) {
    // A call without arguments passes -1 for both ends, which selects nothing. With only a start,
    // as in SetMarkRange(3), the field gets 3 and -1. No order or range is checked before the
    // values reach the field.
    int start = -1, end = -1;
    if (!parseArgs(args, kwargs, "|ii", {"start", "end"}, &start, &end)) return nullptr;
    edit.setMarkRange(start, end);
    Py_RETURN_NONE;
}

}  // namespace

// GetChildrenCount and GetChildren have to leave out the same display label, or a script's count
// would not match the tuple it gets. On/off arguments arrive as a byte and are compared with 0
// before the field sees them. SetAlignment splits its value as the constructor does: 18 gives 2
// horizontally and 1 vertically. SetMarkRange is the one raw entry, for its optional arguments.
// Positions, lengths and the limit are in UTF-16 units, so a character outside the basic plane
// counts as two.
void defineEditTextType() {
    PyMethodDef* methods = buildTable(
        {
            E::def<"GetChildrenCount", [](EditText& e) { return visibleChildrenCount(e, e.getDisplayLabel()); },
                   "getChildrenCount">({nullptr, "The number of children, not counting the label that shows the text"}),
            E::def<"GetChildren", [](EditText& e) { return childrenTuple(e.getChildren(), e.getDisplayLabel()); }>(
                {nullptr, "The children (a tuple), not counting the label that shows the text"}),
            E::def<"SetString", [](EditText& e, std::string text) { e.setString(text); }>({"text", "Sets the text"}),
            E::def<"GetString", [](EditText& e) { return e.getString(); }, "getString">({nullptr, "The text"}),
            E::def<"SetPrompt", [](EditText& e, std::string prompt) { e.setPrompt(prompt); }>(
                {"prompt", "Sets the text shown (at half opacity) while the field is empty"}),
            E::def<"GetPrompt", [](EditText& e) { return e.getPrompt(); }, "getPrompt">({nullptr, "The prompt text"}),
            E::def<"SetFont", [](EditText& e, std::string name, float size) {
                // Uses the same lookup as the constructor, so a name chooses the same font
                // whichever way it is set.
                e.setFont(mappedFontName(name.c_str()), size);
            }>({"name, size", "Sets the font and its size"}),
            E::def<"GetFontName", [](EditText& e) { return e.getFontName(); }, "getFontName">(
                {nullptr, "The font's name"}),
            E::def<"GetFontSize", &EditText::getFontSize, "getFontSize">({nullptr, "The font's size"}),
            E::def<"IsMultiLine", &EditText::isMultiLine, "getIsMultiLine">(
                {nullptr, "Whether the field takes several lines"}),
            E::def<"SetColor", [](EditText& e, Color3B c) { e.setColor(c); }>({"r, g, b", "Sets the text colour"}),
            E::def<"SetOpacity", [](EditText& e, std::uint8_t opacity) { e.setOpacity(opacity); }>(
                {"opacity", "Sets the text opacity (0 to 255)"}),
            E::def<"SetBackgroundColorPC", [](EditText& e, Color3B c) { e.setBackgroundColorPC(c); }>(
                {"r, g, b", "Sets the background colour of the field while editing"}),
            E::def<"SetPassword", [](EditText& e, std::uint8_t on) { e.setPassword(on != 0); }>(
                {"on", "Shows a * for each character while on"}),
            E::def<"IsPassword", &EditText::isPassword, "getIsPassword">(
                {nullptr, "Whether characters are shown as *"}),
            E::def<"SetAlignment", [](EditText& e, int align) { e.setAlignment(align & 15, align >> 4); }>(
                {"align", "Sets the alignment (horizontal in the low four bits, vertical above them)"}),
            E::def<"SetLimit", &EditText::setLimit>(
                {"limit", "Sets the most UTF-16 units the field takes (0: no limit); what is typed past it is not "
                          "offered to the delegate"}),
            E::def<"GetLimit", &EditText::getLimit, "getLimit">({nullptr, "The most characters the field takes"}),
            E::def<"SetRealTimeCheck", [](EditText& e, std::uint8_t on) { e.setRealTimeCheck(on != 0); }>(
                {"on", "Stores the real-time check flag (kept for other platforms; nothing reads it here)"}),
            E::def<"GetRealTimeCheck", &EditText::getRealTimeCheck, "getRealTimeCheck">(
                {nullptr, "The real-time check flag"}),
            E::def<"SetMenuVisible", [](EditText& e, std::uint8_t on) { e.setMenuVisible(on != 0); }>(
                {"on", "Allows pasting into the field while on"}),
            E::def<"SetFocus", [](EditText& e, std::uint8_t on) { e.setFocus(on != 0); }>(
                {"on", "Gives the field the keyboard (or takes it away)"}),
            E::def<"GetFocus", &EditText::isFocused>({nullptr, "Whether the field has the keyboard"}),
            E::def<"SetEnable", [](EditText& e, std::uint8_t on) { e.setEnable(on != 0); }>(
                {"on", "Lets the field be edited, or not"}),
            E::def<"IsEnable", &EditText::isEnable, "getIsEnable">({nullptr, "Whether the field can be edited"}),
            E::def<"SetKeyboardType", &EditText::setKeyboardType>(
                {"type", "Stores the kind of on-screen keyboard (none on this platform)"}),
            E::def<"GetKeyboardType", &EditText::getKeyboardType>(
                {nullptr, "The kind of on-screen keyboard asked for"}),
            E::def<"SetReturnType", &EditText::setReturnType>(
                {"type", "Stores the kind of return key (no on-screen keyboard on this platform)"}),
            E::def<"GetReturnType", &EditText::getReturnType>({nullptr, "The kind of return key asked for"}),
            E::def<"SetDelegate", [](EditText& e, PyObject* delegate) { e.setDelegate(delegate); }>(
                {"delegate",
                 "Sets the object (held weakly, so keep it) that hears the field's edits through each of these methods "
                 "it has, the field first: OnEditAttach(edit) when the field takes the keyboard; "
                 "OnEditDetach(edit, 0) when it loses it; OnEditInsert(edit, text, position, count) for a typed "
                 "character or a paste with nothing selected (the text, where it goes and its UTF-16 units); "
                 "OnEditModify(edit, text, start, length, count) for one that replaces the selection; "
                 "OnEditRemove(edit, text, position, count) for a backspace (the character before the cursor, or "
                 "the selection), a cut and a clear (the text removed, where it was and its units: 'é' at 4, 1); "
                 "OnEditChanged(edit) after each of those three that went in; OnEditReturn(edit) for Enter in a "
                 "one-line field (the field hands the keyboard back and keeps no line feed). An answer of False "
                 "from OnEditInsert, OnEditModify or OnEditRemove refuses that edit (no OnEditChanged); any other "
                 "answer lets it in. A field at its SetLimit offers only the part that fits, and nothing at all "
                 "when full"}),
            E::def<"SetCursorPos", &EditText::setCursorPos>({"position", "Moves the cursor (in UTF-16 units)"}),
            E::def<"GetCursorPos", &EditText::getCursorPos, "getCursorPos">(
                {nullptr, "The cursor position (in UTF-16 units)"}),
            E::def<"GetTextHeight", &EditText::getTextHeight, "getTextSize">({nullptr, "The height of the text"}),
            E::def<"UpdateContentSize", [](EditText& e, float w, float h) { e.updateContentSize(Size(w, h)); }>(
                {"width, height", "Sets the field's size"}),
            E::raw<"SetMarkRange", setMarkRange>(
                {"start: int = -1, end: int = -1 -> None",
                 "Selects the text from start to end (in UTF-16 units; -1: none)"}),
            E::def<"GetMarkRange", [](EditText& e) {
                // Both ends come from a single read, so they belong to the same selection.
                const auto [start, end] = e.getMarkRange();
                // Signed units keep a -1 as -1, so the pair can go straight back into
                // SetMarkRange.
                return Py_BuildValue("(ii)", start, end);
            }, "getMarkRange">({nullptr, "The selection (start, end)"}),
        },
        {nodeSet()});
    // The table is handed over here together with the constructor, so it has to be complete by
    // now.
    defineType(g_editText, "CEditText", methods, initEditText, false, true,
               "CEditText(text: str, fontName: str, fontSize: float, width: float, height: float, align: int = 16, "
               "multiline: bool = False, deletebtn: bool = False, useLabelSprite: bool = True)\n"
               "A text entry field of the size (align: horizontal in the low four bits, vertical above them)");
}

}  // namespace engine::bindings
