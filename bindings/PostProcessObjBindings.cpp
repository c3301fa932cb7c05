/*
 * Lets scripts create and steer the two off-screen drawing classes. The creator functions parse
 * the constructor arguments, build the engine object and give it, or null, to initWith; the method
 * functions receive the engine object already unwrapped and turn Python arguments into calls on
 * it. Both types share the blur and custom shader templates, instantiated for the class in
 * question. The two define functions join these pieces into method tables and fill the static type
 * objects with them.
 */
#include "bindings/PostProcessObjBindings.h"

#include "bindings/NodeBindings.h"
#include "bindings/SpriteBindings.h"
#include "engine/renderer/ShaderState.h"
#include "engine/renderer/Texture2D.h"
#include "spritex/PostProcessObj.h"
#include "spritex/RenderTargetNode.h"

namespace engine::bindings {
namespace {

// Both type objects have static storage because Python keeps pointers to a type while objects of
// it exist. The two define functions below fill them in.
PyTypeObject g_postProcessObj = blankTypeObject("CPostProcessObj", 0);
PyTypeObject g_renderTargetNode = blankTypeObject("CRenderTargetNode", 0);

using P = Methods<PostProcessObj, "PostProcessObj">;
using N = Methods<RenderTargetNode, "RenderTargetNode">;

// Sizes are not range-checked here: initWithWidthAndHeight decides, and its false turns into a
// null result.
PostProcessObj* create(PyObject* args, PyObject* kwargs) {
    int width = 0, height = 0;
    if (!parseArgs(args, kwargs, "ii", {"", ""}, &width, &height)) {
        reportParseFailure("PostProcessObj");
        return nullptr;
    }
    auto* object = new PostProcessObj();
    if (!object->initWithWidthAndHeight(width, height)) {
        // The failed object has been handed to nobody, so its creating reference is dropped here;
        // without this it would leak.
        object->release();
        return nullptr;
    }
    // On success that same reference is left to the autorelease pool. This goes with initWith in
    // the type definition; creators that return a plain new object are passed to initOwned
    // instead.
    object->autorelease();
    return object;
}

// Follows the same ownership steps as create above: release after a failed init, autorelease after
// a good one.
RenderTargetNode* createNode(PyObject* args, PyObject* kwargs) {
    int width = 0, height = 0;
    // The "B" format stores a single byte, so the variable has to be an unsigned char. That format
    // also does no overflow check: a mode of 258 arrives as 2.
    unsigned char mode = 0;
    if (!parseArgs(args, kwargs, "iiB", {"", "", ""}, &width, &height, &mode)) {
        reportParseFailure("RenderTargetNode");
        return nullptr;
    }
    auto* node = new RenderTargetNode();
    if (!node->init(width, height, mode)) {
        node->release();
        return nullptr;
    }
    node->autorelease();
    return node;
}

// "SetBlurShader" of both types: blurRadius 4 and 3 samples by default.
template <class T>
PyObject* setBlurShader(T& object, PyObject* args, PyObject* kwargs, const char* label) {
    // An argument left out is not written by the parser, so these starting values are the
    // defaults: SetBlurShader(sampleNum=5) calls the setter with 4 and 5.
    float radius = 4.0f, sampleNum = 3.0f;
    if (!parseArgs(args, kwargs, "|ff", {"blurRadius", "sampleNum"}, &radius, &sampleNum)) {
        reportParseFailure(label);
        // Set after the report, so that this TypeError is the exception the script sees, whatever
        // the report did with the parser's own.
        PyErr_SetString(PyExc_TypeError, "SetBlurShader: bad arguments");
        return nullptr;
    }
    object.setBlurShader(radius, sampleNum);
    Py_RETURN_NONE;
}

// A plain function with the signature that raw expects; it adds the label under which a parse
// failure is reported.
PyObject* setObjectBlurShader(PostProcessObj& object, PyObject* args, PyObject* kwargs) {
    return setBlurShader(object, args, kwargs, "PostProcessObj");
}

PyObject* setNodeBlurShader(RenderTargetNode& node, PyObject* args, PyObject* kwargs) {
    return setBlurShader(node, args, kwargs, "RenderTargetNode");
}

template <class T>
PyObject* setCustomShaderState(T& object, PyObject* state) {
    // The argument's type is not tested here: whatever engineObject yields goes to the setter, and
    // the script gets None back.
    object.setCustomShaderState(engineObject<ShaderState>(state));
    Py_RETURN_NONE;
}

// The three numbers are required and must be integers, since "i" refuses a float:
// SetHSLShader(10.5, 0, 0) raises the TypeError below and leaves the object's shader as it was.
PyObject* setHSLShader(PostProcessObj& object, PyObject* args, PyObject* kwargs) {
    int hue = 0, saturation = 0, lightness = 0;
    if (!parseArgs(args, kwargs, "iii", {"", "", ""}, &hue, &saturation, &lightness)) {
        reportParseFailure("PostProcessObj");
        PyErr_SetString(PyExc_TypeError, "SetHSLShader: bad arguments");
        return nullptr;
    }
    object.setHSLShader(hue, saturation, lightness);
    Py_RETURN_NONE;
}


PyObject* renderFromTexture(PostProcessObj& object, PyObject* texture) {
    // None is filtered out before unwrapping, so a script may pass a texture it does not have yet
    // without an exception.
    if (texture != Py_None) object.renderFromTexture2D(engineObject<Texture2D>(texture));
    Py_RETURN_NONE;
}

}  // namespace

void definePostProcessObjType() {
    // Entries made with raw parse their own arguments, as the optional and keyword ones need;
    // entries made with def get theirs converted from the C++ parameter types.
    PyMethodDef* table = buildTable(
        {
            P::def<"SetCustomShaderState", setCustomShaderState<PostProcessObj>>(
                {"state",
                 "Draws the effect with a shader state (anything else removes it)"}),
            P::raw<"SetHSLShader", setHSLShader>(
                {"hue: int, saturation: int, lightness: int -> None",
                 "Shifts hue, saturation and lightness of what is drawn through it"}),
            P::raw<"SetBlurShader", setObjectBlurShader>(
                {"blurRadius: float = 4, sampleNum: float = 3 -> None",
                 "Blurs what is drawn through it"}),
            P::def<"RenderFromTexture2D", renderFromTexture>(
                {"texture",
                 "Draws a texture through the effect into its own texture (None does nothing)"}),
            P::def<"GetTexture", [](PostProcessObj& object) { return wrapTexture(object.getTexture()); }>(
                {nullptr,
                 "The texture the effect draws into"}),
        },
        {baseSet()});
    defineType(g_postProcessObj, "CPostProcessObj", table, initWith<create>, true, true,
               "CPostProcessObj(width: int, height: int)\n"
               "An effect of its own width x height texture that a texture is drawn through (RenderFromTexture2D)");
}

void defineRenderTargetNodeType() {
    // Joined with nodeSet() where the table above takes baseSet(), because this type is placed in
    // the scene as a node.
    PyMethodDef* table = buildTable(
        {
            N::raw<"SetBlurShader", setNodeBlurShader>(
                {"blurRadius: float = 4, sampleNum: float = 3 -> None",
                 "Blurs what the node's children draw"}),
            N::def<"SetCustomShaderState", setCustomShaderState<RenderTargetNode>>(
                {"state",
                 "Draws the children's picture with a shader state (anything else removes it)"}),
            N::def<"SetEnabled", [](RenderTargetNode& node, bool on) { node.setEnabled(on); }>(
                {"enabled",
                 "Whether the children are drawn through the target"}),
            N::def<"GetTexture", [](RenderTargetNode& node) { return wrapTexture(node.getTexture()); }>(
                {nullptr,
                 "The texture the children are drawn into"}),
        },
        {nodeSet()});
    defineType(g_renderTargetNode, "CRenderTargetNode", table, initWith<createNode>, true, true,
               "CRenderTargetNode(width: int, height: int, mode: int)\n"
               "A node whose children are drawn into its width x height texture each frame, shown in its place "
               "(mode 2), over the whole window (mode 1) or not at all (mode 0)");
}

}  // namespace engine::bindings
