/*
 * Exposes LabelTTF and LabelBMFont to Python as CLabelTTF and CLabelBMFont. Construction runs
 * through a factory for each type, which parses the arguments, logs what it cannot use and returns
 * null, or else returns the new engine label for initWith to link. Both wrappers hold an inner
 * label that is an engine child but not the script's, so the child queries of both types go
 * through one helper that finds it and leaves it out. defineLabelWrapperTypes puts the handlers
 * and the node methods into one table per type.
 */
#include "bindings/LabelWrapperBindings.h"

#include "bindings/BindingTypes.h"
#include "bindings/LabelBindings.h"
#include "bindings/NodeBindings.h"
#include "bindings/SpriteBindings.h"
#include "engine/base/Log.h"
#include "script/StackTrace.h"
#include "text/Label.h"
#include "text/LabelTTF.h"

namespace engine::bindings {
namespace {

// Both are blank until defineLabelWrapperTypes fills them in, so no script can construct either
// type before that.
PyTypeObject g_labelTTF = blankTypeObject("CLabelTTF", 0);
PyTypeObject g_labelBMFont = blankTypeObject("CLabelBMFont", 0);

using T = Methods<LabelTTF, "LabelTTF">;
using B = Methods<LabelBMFont, "LabelBMFont">;
using N = Methods<Node, "Node">;

// The wrappers' inner label is theirs, not the script's.
Node* innerLabel(Node& node) {
    // Taking a Node lets one pair of child functions serve both types. A node that is neither
    // wrapper gives null, meaning there is no inner label to leave out; a further wrapper type
    // with an inner label would need its own line here.
    if (auto* ttf = dynamic_cast<LabelTTF*>(&node)) return ttf->getInnerLabel();
    if (auto* bm = dynamic_cast<LabelBMFont*>(&node)) return bm->getInnerLabel();
    return nullptr;
}

// Must leave out the same node as wrapperChildren, or the count and the tuple would disagree. A
// label with two children added by a script holds three in the engine, and both functions report
// two.
int wrapperChildrenCount(Node& node) { return visibleChildrenCount(node, innerLabel(node)); }
// Builds the tuple from the engine's own child list, passing the inner label as the one to skip.
PyObject* wrapperChildren(Node& node) { return childrenTuple(node.getChildren(), innerLabel(node)); }

// Text, font and size are required and positional; w, h and align may be given by keyword. Null
// means that the reason has already been reported, so the caller has nothing to add.
LabelTTF* createLabelTTF(PyObject* args, PyObject* kwargs) {
    const char *text = nullptr, *font = nullptr;
    // An omitted w or h stays 0 and reaches the engine as such in Size(w, h).
    float size = 0, w = 0, h = 0;
    // Packs two alignments into one number: the low four bits are horizontal, the bits above them
    // vertical. The default 16 is 0 + 1 * 16, which is left and middle.
    int align = 16;
    if (!parseArgs(args, kwargs, "ssf|ffi", {"", "", "", "w", "h", "align"}, &text, &font, &size, &w, &h, &align)) {
        reportParseFailure("CLabelTTF");
        return nullptr;
    }
    // A vertical part past bottom would place the text out of the label: nothing would show.
    if (align < 0 || (align >> 4) > Label::kBottom) {
        // Reached by a negative align or one of 48 and up: 47 >> 4 is 2, the bottom, while 48 >> 4
        // is 3. The stack trace is added so that the script line can be found from the log. The
        // temporary string lives until the call ends, so its c_str() stays valid for the
        // formatting.
        logError("ERROR:CLabelTTF: align %d is not taken: a horizontal 0 (left), 1 (centre) or 2 (right) plus a "
                 "vertical 0 (top), 16 (middle) or 32 (bottom), py stack:\n: %s",
                 align, Python::GetCurStackTrace().c_str());
        // No label is made, in the same way as after a parse failure.
        return nullptr;
    }
    // Splits align again: 33 gives 33 & 15 = 1, centre, and 33 >> 4 = 2, bottom. The shift relies
    // on align not being negative, which the test above has ensured.
    return LabelTTF::create(text, font, size, Size(w, h), align & 15, align >> 4, true);
}

// Both arguments are positional and required. Width, alignment and offset are not taken here and
// go to the engine as zeros; SetWidth and SetAlignment change the first two later.
LabelBMFont* createLabelBMFont(PyObject* args, PyObject* kwargs) {
    const char *text = nullptr, *fnt = nullptr;
    if (!parseArgs(args, kwargs, "ss", {"", ""}, &text, &fnt)) {
        reportParseFailure("LabelBMFont");
        return nullptr;
    }
    LabelBMFont* label = LabelBMFont::create(text, fnt, 0, 0, Vec2());
    // Arguments that parse can still name a font that does not load, so this failure is logged
    // with the file name. The null is then returned like the one above.
    if (!label) logFileCreationFailed("LabelBMFont", fnt);
    return label;
}

// Alpha comes before the colour in the script's order and last in Color4B. (1, -1, 200, 255) is an
// offset of (1, -1) in red at alpha 200, since green and blue stay 0. The offset travels as a Size
// here, where LabelFreeType takes a Vec2.
PyObject* enableShadow(LabelTTF& label, PyObject* args, PyObject* kwargs) {
    float x = 0, y = 0;
    unsigned char alpha = 0, r = 0, g = 0, b = 0;
    if (!parseArgs(args, kwargs, "ffB|BBB", {"", "", "", "colorR", "colorG", "colorB"}, &x, &y, &alpha, &r, &g, &b))
        return nullptr;
    label.enableShadow(Size(x, y), Color4B(r, g, b, alpha), 0);
    Py_RETURN_NONE;
}

// A raw row hands over the argument tuple and keywords, so the handler has to accept them although
// it has no use for them.
PyObject* disableShadow(LabelTTF& label, PyObject*, PyObject*) {
    label.disableShadow();
    Py_RETURN_NONE;
}

}  // namespace

// Builds the table and the type for CLabelTTF first and then for CLabelBMFont; neither depends on
// the other.
void defineLabelWrapperTypes() {
    // The child queries are bound on Node because their functions take a Node, and the rest on
    // LabelTTF. GetColor reads getTextColor, the colour of the text. EnableUnderline compares its
    // argument with Py_True itself, so the number 1 counts as off.
    PyMethodDef* ttf = buildTable(
        {
            N::def<"GetChildrenCount", wrapperChildrenCount, "getChildrenCount">(
                {nullptr, "The number of children, not counting the inner label"}),
            N::def<"GetChildren", wrapperChildren, "getChildren">(
                {nullptr, "The children (a tuple), not counting the inner label"}),
            T::raw<"EnableShadow", enableShadow>(
                {"offsetX: float, offsetY: float, alpha: int, colorR: int = 0, colorG: int = 0, colorB: int = 0 -> "
                 "None",
                 "Draws a shadow of the text at the offset, in the colour (0 to 255)"}),
            T::raw<"DisableShadow", disableShadow>({"-> None", "No shadow"}),
            T::def<"GetDimensions", &LabelTTF::getDimensions, "getDimensions">(
                {nullptr,
                 "The (width, height) the text is laid out in"}),
            T::def<"SetDimensions", &LabelTTF::setDimensions>({"width, height", "Lays the text out in width x height"}),
            T::def<"GetFontSize", &LabelTTF::getFontSize, "getFontSize">({nullptr, "The font size"}),
            T::def<"SetFontSize", &LabelTTF::setFontSize>({"size", "Sets the font size"}),
            T::def<"GetFontName", [](LabelTTF& l) { return l.getFontName(); }, "getFontName">(
                {nullptr,
                 "The font file or system font name"}),
            T::def<"SetFontName", [](LabelTTF& l, std::string name) { l.setFontName(name); }>(
                {"name",
                 "Sets the font file or system font name"}),
            T::def<"SetFlippedX", &LabelTTF::setFlippedX>({"flipped", "Mirrors the text horizontally"}),
            T::def<"SetFlippedY", &LabelTTF::setFlippedY>({"flipped", "Mirrors the text vertically"}),
            T::def<"SetColor", [](LabelTTF& l, Color3B c) { l.setColor(c); }>({"r, g, b", "Sets the text colour"}),
            T::def<"GetColor", &LabelTTF::getTextColor, "getColor">({nullptr, "The text colour"}),
            T::def<"SetString", [](LabelTTF& l, std::string text) { l.setString(text); }>({"text", "Sets the text"}),
            T::def<"GetString", [](LabelTTF& l) { return l.getString(); }, "getString">({nullptr, "The text"}),
            T::def<"SetStroke", [](LabelTTF& l, float size, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
                // Scripts give the size first, the engine wants the colour first. The colour has
                // three parts, so a stroke takes no alpha here.
                l.setStroke(Color3B(r, g, b), size);
            }>({"size, r, g, b", "Draws a stroke of the width and colour round the glyphs"}),
            T::def<"DisableStroke", &LabelTTF::disableStroke, "disableStroke">({nullptr, "No stroke"}),
            T::def<"GetTexture", [](LabelTTF& l) { return wrapTexture(l.getTexture()); }, "getTexture">(
                {nullptr,
                 "The texture the text is drawn into"}),
            T::def<"SetBlendFunc", [](LabelTTF& l, int src, int dst) {
                // The casts make the change from int to unsigned explicit, which brace
                // initialisation demands.
                l.setBlendFunc({static_cast<std::uint32_t>(src), static_cast<std::uint32_t>(dst)});
            }>({"source, destination", "Sets the GL blend factors the label draws with"}),
            T::def<"GetBlendFunc", [](LabelTTF& l) {
                // Reads the factors as plain ints to fit "ii", so that a script can pass the pair
                // back to SetBlendFunc.
                return Py_BuildValue("(ii)", static_cast<int>(l.getBlendFunc().src), static_cast<int>(l.getBlendFunc().dst));
            }, "getBlendFunc">({nullptr, "The GL blend factors (source, destination)"}),
            T::def<"EnableUnderline", [](LabelTTF& l, PyObject* flag) { l.enableUnderline(flag == Py_True); },
                   "setEnableUnderline">({"underline", "Underlines the text (True) or not"}),
            T::def<"SetGradualChangeColor", [](LabelTTF& l, std::uint8_t r0, std::uint8_t g0, std::uint8_t b0,
                                               std::uint8_t r1, std::uint8_t g1, std::uint8_t b1) {
                // One reading of the displayed opacity serves both ends, because the script gives
                // only red, green and blue. A later change of opacity does not come through this
                // call again.
                const std::uint8_t a = l.getDisplayedOpacity();
                l.setGradualChangeColor(Color4B(r0, g0, b0, a), Color4B(r1, g1, b1, a));
            }>({"r0, g0, b0, r1, g1, b1", "Shades the text from the first colour to the second"}),
            T::def<"SetGradualChangeHorizontal", [](LabelTTF& l, std::uint8_t h) {
                // Takes a number and not a bool; anything other than 0 means left to right.
                l.setGradualChangeHorizontal(h != 0);
            }>({"horizontal", "Shades left to right (1) or top to bottom (0)"}),
        },
        {nodeSet()});
    // initWith receives the factory as a template argument, so createLabelTTF is the one place
    // that decides which constructor arguments are taken. Its format, defaults and align range
    // have to agree with the text below, which is what scripts see as help.
    defineType(g_labelTTF, "CLabelTTF", ttf, initWith<createLabelTTF>, false, true,
               "CLabelTTF(text: str, font: str, size: float, w: float = 0, h: float = 0, align: int = 16)\n"
               "A label of a TrueType font file or a system font name, w x h when given; align is a horizontal 0 "
               "(left), 1 (centre) or 2 (right) plus a vertical 0 (top), 16 (middle) or 32 (bottom) within w x h; "
               "a negative align or one of 48 or more is refused with an error line (the wrapper stays empty)");

    // SetAlignment keeps only the low four bits, so the combined values of CLabelTTF can be
    // passed: 33 and 1 both set 1, and the vertical part is dropped. The on switches take a
    // number, where 0 is off and the rest is on.
    PyMethodDef* bm = buildTable(
        {
            N::def<"GetChildrenCount", wrapperChildrenCount, "getChildrenCount">(
                {nullptr, "The number of children, not counting the inner label"}),
            N::def<"GetChildren", wrapperChildren, "getChildren">(
                {nullptr, "The children (a tuple), not counting the inner label"}),
            B::def<"SetAlignment", [](LabelBMFont& l, int align) { l.setAlignment(align & 15); }>(
                {"align", "Sets the horizontal alignment (the low four bits of align)"}),
            B::def<"SetWidth", &LabelBMFont::setWidth>({"width", "Wraps the text at that width"}),
            B::def<"SetLineBreakWithoutSpace", [](LabelBMFont& l, std::uint8_t on) { l.setLineBreakWithoutSpace(on != 0); }>(
                {"on", "Breaks lines anywhere, not only at spaces"}),
            B::def<"IsOpacityModifyRGB", [](LabelBMFont& l) { return l.isOpacityModifyRGB(); }, "isOpacityModifyRGB">(
                {nullptr, "Whether the opacity also darkens the colour"}),
            B::def<"SetOpacityModifyRGB", [](LabelBMFont& l, std::uint8_t on) { l.setOpacityModifyRGB(on != 0); }>(
                {"on", "Makes the opacity also darken the colour"}),
            B::def<"GetString", [](LabelBMFont& l) { return l.getString(); }, "getString">({nullptr, "The text"}),
            B::def<"SetString", [](LabelBMFont& l, std::string text) { l.setString(text); }>({"text", "Sets the text"}),
        },
        {nodeSet()});
    // Goes through createLabelBMFont in the same manner, with two required arguments and no
    // defaults to keep in step.
    defineType(g_labelBMFont, "CLabelBMFont", bm, initWith<createLabelBMFont>, false, true,
               "CLabelBMFont(text: str, fntFile: str)\n"
               "A label in a bitmap font (a .fnt file of Resources/: its info, common, page, char and kerning "
               "lines, as the guide's \"Bitmap fonts and character maps\" shows); placed by its centre");
}

}  // namespace engine::bindings
