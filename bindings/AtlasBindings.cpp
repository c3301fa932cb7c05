/*
 * Gives Python scripts two node types: a sprite batch drawn from one image and a text label drawn
 * from a character map. Each type pairs a factory, which turns the constructor arguments into an
 * engine node or null, with a method table that lists its own entries first and the shared node
 * methods after them. defineAtlasTypes joins these parts in the two static type objects, so it has
 * to run before a script can construct either type.
 */
#include "bindings/AtlasBindings.h"

#include "bindings/BindingTypes.h"
#include "bindings/NodeBindings.h"
#include "bindings/SpriteBindings.h"
#include "engine/2d/LabelAtlas.h"
#include "engine/2d/SpriteBatchNode.h"

namespace engine::bindings {
namespace {

PyTypeObject g_spriteBatchNode = blankTypeObject("CSpriteBatchNode", 0);
PyTypeObject g_labelAtlas = blankTypeObject("CLabelAtlas", 0);

using B = Methods<SpriteBatchNode, "SpriteBatchNode">;
using L = Methods<LabelAtlas, "LabelAtlas">;

// A negative capacity is replaced by kDefaultCapacity, so -5 gives the default while 0 is passed
// on as it is. The node is created inside the call to withPixelFormat, not before it, so the
// requested format is known when the image is loaded.
SpriteBatchNode* createBatchNode(PyObject* args, PyObject* kwargs) {
    const char* file = nullptr;
    int capacity = SpriteBatchNode::kDefaultCapacity, pixelFormat = -1;
    SpriteBatchNode* node = nullptr;
    if (parseArgs(args, kwargs, "s|ii", {"", "capacity", "pixelFormat"}, &file, &capacity, &pixelFormat)) {
        if (capacity < 0) capacity = SpriteBatchNode::kDefaultCapacity;
        node = withPixelFormat(pixelFormat, [&] { return SpriteBatchNode::create(file, capacity); });
        if (node) return node;
    }
    // Reached on two paths: the arguments did not parse, or they did and create gave back null.
    reportParseFailure("CSpriteBatchNode");
    return nullptr;
}

// The two failures are told apart: bad arguments are reported as a parse failure, while a null
// label is logged with the name of its config file. Both give null to the caller.
LabelAtlas* createLabelAtlas(PyObject* args, PyObject* kwargs) {
    const char* text = nullptr;
    const char* config = nullptr;
    if (!parseArgs(args, kwargs, "ss", {"", ""}, &text, &config)) {
        reportParseFailure("LabelAtlas");
        return nullptr;
    }
    LabelAtlas* label = LabelAtlas::create(text, config);
    if (!label) logFileCreationFailed("LabelAtlas", config);
    return label;
}

}  // namespace

void defineAtlasTypes() {
    // CPython's method descriptors keep pointers into this table, so it has to live as long as the
    // type.
    PyMethodDef* batchMethods = buildTable(
        {
            B::def<"GetTexture", [](SpriteBatchNode& n) { return wrapTexture(n.getTexture()); }, "getTexture">(
                {nullptr, "The texture the batch draws from (a CTexture2D), or None"}),
            B::def<"SetTexture", [](SpriteBatchNode& n, Opt<Texture2D*> t) {
                // Without a texture the call changes nothing, and the batch goes on drawing from
                // the one it has.
                if (t.value) n.setTexture(t.value);
            }, "setTexture">({"texture", "Draws the batch from another CTexture2D"}),
        },
        {nodeSet()});
    defineType(g_spriteBatchNode, "CSpriteBatchNode", batchMethods, initWith<createBatchNode>, false, true,
               "CSpriteBatchNode(file: str, capacity: int = 29, pixelFormat: int = -1)\n"
               "Draws its sprite children of one image file of Resources/ in one go");

    PyMethodDef* labelMethods = buildTable(
        {
            L::def<"SetString", [](LabelAtlas& l, std::string text) { l.setString(text); }, "setString">(
                {"text", "Sets the text shown"}),
            L::def<"GetString", [](LabelAtlas& l) { return l.getString(); }, "getString">({nullptr, "The text shown"}),
            L::def<"GetDescription", [](LabelAtlas& l) { return l.getDescription(); }, "getDescription">(
                {nullptr, "A short text naming the label, for debugging"}),
        },
        {nodeSet()});
    defineType(g_labelAtlas, "CLabelAtlas", labelMethods, initWith<createLabelAtlas>, false, true,
               "CLabelAtlas(text: str, charMapFile: str)\n"
               "A label whose characters are cells of a character map (a property list of Resources/ with the keys "
               "textureFilename, itemWidth, itemHeight and firstChar: the characters from firstChar on take the "
               "picture's cells row by row from the top left); placed by its lower left corner");
}

}  // namespace engine::bindings
