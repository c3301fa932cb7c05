/*
 * Gives scripts CLabel, a text node, and CLabelBatchNode, which draws a label's glyph pages. The
 * creating and initialising functions parse a font, a text and a layout and pass them to the
 * engine's Label, with both alignments packed into one integer. GetTexture and SetTexture act on
 * the label's current glyph page and fall back to its text sprite when there is no such page.
 * defineLabelType fills both types, and labelType hands the CLabel type to other bindings.
 */
#include "bindings/LabelBindings.h"

#include "bindings/BindingTypes.h"
#include "bindings/NodeBindings.h"
#include "bindings/SpriteBindings.h"
#include "engine/2d/SpriteBatchNode.h"
#include "engine/2d/DrawNode.h"
#include "text/Label.h"
#include "text/LabelBatchNode.h"

namespace engine::bindings {
namespace {

PyTypeObject g_label = blankTypeObject("CLabel", 0);
PyTypeObject g_labelBatchNode = blankTypeObject("CLabelBatchNode", 0);

using L = Methods<Label, "Label">;
using PageNode = Methods<Label, "SpriteBatchNode">;

struct TTFArgs {
    // Both pointers borrow from the Python strings in the call's arguments, so they are valid for
    // that call and must be copied to be kept.
    const char* text = nullptr;
    const char* font = nullptr;
    float size = 0, w = 0, h = 0;
    // Holds two alignments, taken apart with & 15 and >> 4. The default 16 gives 0 horizontally
    // and 1 vertically; 33 gives 1 and 2.
    int align = 16;
};

// Shared by createWithTTF and initWithTTF so that both accept the same arguments. Text, font and
// size are required and positional; the rest may be named, and keep the values in TTFArgs when
// omitted.
bool parseTTFArgs(PyObject* args, PyObject* kwargs, TTFArgs& a) {
    return parseArgs(args, kwargs, "ssf|ffi", {"", "", "", "w", "h", "align"}, &a.text, &a.font, &a.size, &a.w, &a.h,
                     &a.align);
}

PyObject* createWithTTF(PyTypeObject*, PyObject* args, PyObject* kwargs) {
    TTFArgs a;
    if (!parseTTFArgs(args, kwargs, a)) return nullptr;
    Label* label = Label::createWithTTF(a.text, a.font, a.size, Size(a.w, a.h), a.align & 15, a.align >> 4);
    // A font that cannot be used gives None and no exception, so scripts have to test the result.
    if (!label) Py_RETURN_NONE;
    return toPython(made(label, &g_label));
}

PyObject* initWithTTF(Label& label, PyObject* args, PyObject* kwargs) {
    TTFArgs a;
    if (!parseTTFArgs(args, kwargs, a)) return nullptr;
    return PyLong_FromLong(label.initWithTTF(a.text, a.font, a.size, Size(a.w, a.h), a.align & 15, a.align >> 4));
}

PyObject* initWithBMFont(Label& label, PyObject* args, PyObject* kwargs) {
    const char *font = nullptr, *text = nullptr;
    int align = 16, width = 0;
    float x = 0, y = 0;
    // The font comes before the text here, the reverse of the order in parseTTFArgs.
    if (!parseArgs(args, kwargs, "ss|iiff", {"", "", "align", "width", "x", "y"}, &font, &text, &align, &width, &x, &y))
        return nullptr;
    const bool ok = label.setBMFontFilePath(font, Vec2(x, y), 0);
    label.setMaxLineWidth(static_cast<float>(width));
    label.setString(text);
    label.setAlignment(align & 15, align >> 4);
    // Reports just whether the font was accepted, as 1 or 0. The width, text and alignment above
    // are set in either case.
    return PyLong_FromLong(ok);
}

Color4B rgba(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) { return Color4B(r, g, b, a); }

// Opaque white by default.
PyObject* disableGlow(Label& label, PyObject* args, PyObject* kwargs) {
    // Each channel has its own default, so DisableGlow(0) passes 0, 255, 255, 255.
    unsigned char r = 255, g = 255, b = 255, a = 255;
    if (!parseArgs(args, kwargs, "|BBBB", {"", "", "", ""}, &r, &g, &b, &a)) return nullptr;
    label.disableGlow(rgba(r, g, b, a));
    Py_RETURN_NONE;
}

// Looks up the batch node of the current page and answers with its texture. When the index is out
// of range or the node is null, the text sprite's texture is used: with two pages, indexes 0 and 1
// reach a node while -1 and 2 fall back.
PyObject* pageTexture(Label& label) {
    const auto& nodes = label.getBatchNodes();
    const int page = label.getPageIndex();
    // The range tests come before the indexing, and the size is cast to int so that a negative
    // page is compared as a signed number.
    SpriteBatchNode* node = page >= 0 && page < static_cast<int>(nodes.size()) ? nodes[std::size_t(page)] : nullptr;
    return wrapTexture(node ? node->getTexture() : label.getTextSpriteTexture());
}

void setPageTexture(Label& label, Opt<Texture2D*> texture) {
    // Passing None changes nothing; it does not remove the present texture.
    if (!texture.value) return;
    const auto& nodes = label.getBatchNodes();
    const int page = label.getPageIndex();
    // Chooses its target by the same rule as pageTexture. Change the two together, or SetTexture
    // and GetTexture will act on different textures.
    if (page >= 0 && page < static_cast<int>(nodes.size()) && nodes[std::size_t(page)])
        nodes[std::size_t(page)]->setTexture(texture.value);
    else
        label.setTextSpriteTexture(texture.value);
}

// A label (the capacity is accepted and not needed); any other argument leaves the wrapper
// unlinked, there being no texture form.
LabelBatchNode* createLabelBatchNode(PyObject* args, PyObject* kwargs) {
    // Python may pass null for kwargs, so both containers are checked before their size is read.
    // The case without arguments has to be settled here, because the format below requires a first
    // argument.
    if ((!args || PyTuple_GET_SIZE(args) == 0) && (!kwargs || PyDict_GET_SIZE(kwargs) == 0)) return LabelBatchNode::create();
    PyObject* first = nullptr;
    int capacity = LabelBatchNode::kPageCapacity;
    if (!parseArgs(args, kwargs, "O|i", {"", "capacity"}, &first, &capacity)) return nullptr;
    auto* label = engineObject<Label>(first);
    // Null here comes without a Python error, unlike the null after a failed parse;
    // initLabelBatchNode relies on that difference.
    return label ? LabelBatchNode::createWithLabel(label) : nullptr;
}

int initLabelBatchNode(PyObject* self, PyObject* args, PyObject* kwargs) {
    Python::warnIfInitialised(self);
    LabelBatchNode* node = createLabelBatchNode(args, kwargs);
    // Separates the two null results: a parse error raises through -1, while an argument that is
    // not a label goes on to linkCreated with null and construction still succeeds.
    if (PyErr_Occurred()) return -1;
    return linkCreated(self, node);
}

int initLabel(PyObject* self, PyObject*, PyObject*) {
    Python::warnIfInitialised(self);
    return linkCreated(self, Label::create());
}

}  // namespace

// The type itself is local to this file, so other bindings get its address here. The address does
// not change, but the type is blank until defineLabelType has run.
PyTypeObject* labelType() { return &g_label; }

// The label's own helper children (its underline) are not the script's.
int visibleChildrenCount(Node& node, const Node* leaveOut) {
    int count = 0;
    // Each comparison adds 1 or 0, and null entries are skipped. Three children of which one is
    // the underline count as 2; with a null leaveOut, each non-null child counts.
    for (Node* child : node.getChildren()) count += child && child != leaveOut;
    return count;
}

// The PageNode entries still receive a Label; they differ from the L entries in the class name
// given to Methods. Both types are filled here, so one call is enough to set them up.
void defineLabelType() {
    PyMethodDef* methods = buildTable(
        {
            L::def<"GetChildrenCount", [](Label& l) { return visibleChildrenCount(l, l.getUnderlineNode()); },
                   "getChildrenCount">({nullptr, "The number of children, not counting the underline"}),
            L::def<"GetChildren", [](Label& l) { return childrenTuple(l.getChildren(), l.getUnderlineNode()); },
                   "getChildren">({nullptr, "The children (a tuple), not counting the underline"}),
            L::def<"InitWithTextAndFont", [](Label& l, std::string text, std::string font, float size) {
                // The answer is True whatever the font name, so it does not tell a script whether
                // the font was found.
                l.setSystemFontName(font);
                l.setSystemFontSize(size);
                l.setString(text);
                return true;
            }>({"text, font, size", "Shows text in a system font of the size"}),
            L::raw<"InitWithBMFont", initWithBMFont>(
                {"font: str, text: str, align: int = 16, width: int = 0, x: float = 0, y: float = 0 -> int",
                 "Shows text in a bitmap font (.fnt)"}),
            L::def<"InitWithCharMap", [](Label& l, std::string file, int w, int h, int start) {
                // This overload takes an image with its glyph size and first character; the
                // one-argument overload used by InitWithPlistFile takes a plist.
                return l.setCharMap(file, w, h, start);
            }>(
                {"file, width, height, startChar",
                 "Shows text from a character-map image of width x height glyphs starting at startChar"}),
            L::def<"InitWithPlistFile", [](Label& l, std::string plist) { return l.setCharMap(plist); }>(
                {"plist",
                 "Shows text from a character-map plist"}),
            L::def<"SetString", [](Label& l, std::string text) { l.setString(text); }>({"text", "Sets the text"}),
            L::def<"GetString", [](Label& l) { return l.getString(); }, "getString">(
                {nullptr,
                 "The text the label shows: for a CTextFieldTTF the placeholder while it shows, the caret "
                 "while attached ('ab\\x08|') and one dot a character with SetSecureTextEntry "
                 "('\u2022\u2022' for ab)"}),
            L::def<"EnableShadow", [](Label& l, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a, float x,
                                      float y) { l.enableShadow(rgba(r, g, b, a), Size(x, y), 0); }>(
                                          {"r, g, b, a, offsetX, offsetY",
                                           "Draws a shadow of the colour at the offset"}),
            L::def<"EnableOutline", [](Label& l, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a,
                                       float size) { l.enableOutline(rgba(r, g, b, a), size); }>(
                                           {"r, g, b, a, size",
                                            "Draws an outline of the colour and width"}),
            L::def<"EnableGlow", [](Label& l, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
                l.enableGlow(rgba(r, g, b, a));
            }>({"r, g, b, a", "Draws a glow of the colour"}),
            L::raw<"DisableGlow", disableGlow>(
                {"r: int = 255, g: int = 255, b: int = 255, a: int = 255, / -> None",
                 "Stops the glow (the colour becomes the effect colour kept)"}),
            L::statik<"CreateWithTTF", createWithTTF>(
                {"text: str, font: str, size: float, w: float = 0, h: float = 0, align: int = 16 -> CLabel or None",
                 "A label of a TrueType font file of Resources/ or a full path (align: horizontal in the low 4 bits, vertical "
                 "above); a width wraps the text at it, and a height of 0 grows with the wrapped lines"}),
            L::def<"EnableUnderline", [](Label& l, PyObject* flag) {
                // Compares with the True object itself, so 1 or any other truthy value switches
                // the underline off.
                if (flag == Py_True)
                    l.enableUnderline();
                else
                    l.disableUnderline();
            }, "setEnableUnderline">({"underline", "Underlines the text (True) or not"}),
            L::raw<"InitWithTTF", initWithTTF>(
                {"text: str, font: str, size: float, w: float = 0, h: float = 0, align: int = 16 -> int",
                 "Shows text in a TrueType font file of Resources/ or a full path"}),
            L::def<"DisableShadow", &Label::disableShadow>({nullptr, "No shadow"}),
            L::def<"DisableOutline", &Label::disableOutline>({nullptr, "No outline"}),
            L::def<"SetGradualChangeColor", [](Label& l, std::uint8_t r0, std::uint8_t g0, std::uint8_t b0,
                                               std::uint8_t r1, std::uint8_t g1, std::uint8_t b1) {
                // Both colours get the opacity the label shows at this moment: at 128, each end is
                // passed with alpha 128. The pair is a snapshot, so set the opacity before calling
                // this.
                const std::uint8_t a = l.getDisplayedOpacity();
                l.setGradualChangeColor(Color4B(r0, g0, b0, a), Color4B(r1, g1, b1, a));
            }>({"r0, g0, b0, r1, g1, b1", "Shades the text from the first colour to the second"}),
            L::def<"SetGradualChangeHorizontal", [](Label& l, std::uint8_t h) {
                // Any value other than 0 counts as horizontal, so 2 acts like 1.
                l.setGradualChangeHorizontal(h != 0);
            }>({"horizontal", "Shades left to right (1) or top to bottom (0)"}),
            PageNode::def<"GetTexture", pageTexture, "getTexture">(
                {nullptr, "The CTexture2D of the label's current page of glyphs, or None"}),
            PageNode::def<"SetTexture", setPageTexture>(
                {"texture", "Draws the label's current page of glyphs from another CTexture2D"}),
        },
        {nodeSet()});
    defineType(g_label, "CLabel", methods, initLabel, false, true,
               "CLabel()\nA text label; InitWithTTF, InitWithTextAndFont or InitWithBMFont gives it its font");
    // The empty table means that this type has no methods of its own, just those of a node.
    defineType(g_labelBatchNode, "CLabelBatchNode", buildTable({}, {nodeSet()}), initLabelBatchNode, false, true,
               "CLabelBatchNode(label: CLabel = None, capacity: int = 179, /)\n"
               "Draws the glyph pages of a label (the capacity is not used)");
}

}  // namespace engine::bindings
