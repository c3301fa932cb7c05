/*
 * Exposes Sprite3DBatchNode to Python scripts as the type CSprite3DBatchNode. Thin adapters turn
 * script arguments into engine calls, and defineSprite3DBatchNodeType gathers them into a method
 * table, joins that with the shared node set, fills the static type object and registers it.
 * Adapters with plain typed parameters go through def, which leaves argument conversion to the
 * binding templates. Those with optional or keyword arguments go through raw, parse for themselves
 * and return a Python result, or null on failure.
 */
#include "bindings/Sprite3DBatchNodeBindings.h"

#include "bindings/BindingTypes.h"
#include "bindings/NodeBindings.h"
#include "bindings/Sprite3DBindings.h"
#include "bindings/Sprite3DSwitchBindings.h"
#include "engine/renderer/Texture2D.h"
#include "script/ExtendObjectTypes.h"
#include "script/RefObject.h"
#include "sprite3d/Animation3D.h"
#include "sprite3d/Sprite3D.h"
#include "sprite3d/Sprite3DBatchNode.h"

namespace engine::bindings {

namespace {

// Static because its address is handed to registerExtendObjectType and has to outlive the setup
// call. It is only a blank until defineType fills it.
PyTypeObject g_batchNode = blankTypeObject("CSprite3DBatchNode", 0);

using B = Methods<Sprite3DBatchNode, "Sprite3DBatchNode">;

Sprite3DBatchNode* createBatch(PyObject*, PyObject*) { return Sprite3DBatchNode::create(); }

// A file that gives no model is named with the script line that asked, as CSprite3D's is.
bool initWithFile(Sprite3DBatchNode& batch, const std::string& path) {
    if (batch.initWithFile(path)) return true;
    logFailedInit("CSprite3DBatchNode", path.c_str());
    return false;
}

// The dead-object warning of AddBatchChild names the node class.
void addBatchChild(Sprite3DBatchNode& batch, Sprite3D* sprite) { batch.addBatchChild(sprite); }

// The first two arguments have empty names, which makes them positional only, while the rest may
// be given by keyword. A call with (sprite, path, 10, 20) sets startFrame 10 and endFrame 20 and
// leaves frameRate 30, loop off, and transTime and firstStartFrame 0.
PyObject* addChildAndAnimation(Sprite3DBatchNode& batch, PyObject* args, PyObject* kwargs) {
    PyObject* sprite = nullptr;
    const char* animPath = nullptr;
    // These initial values are the script's defaults, since the parser leaves an omitted optional
    // argument's variable untouched. Keep them in step with the signature text in the method
    // table.
    int startFrame = 0, endFrame = -1, firstStartFrame = 0;
    float frameRate = 30.0f, transTime = 0.0f;
    unsigned char loop = 0;
    if (!parseArgs(args, kwargs, "Os|iifBfi",
                   {"", "", "startFrame", "endFrame", "frameRate", "loop", "transTime", "firstStartFrame"}, &sprite,
                   &animPath, &startFrame, &endFrame, &frameRate, &loop, &transTime, &firstStartFrame))
        return nullptr;
    // The "O" format accepts any Python object and lends its reference, so the type is checked
    // here and nothing is released.
    auto* instance = engineObject<Sprite3D>(sprite);
    if (!instance) {
        PyErr_Format(PyExc_TypeError, "AddChildAndAnimation: an argument is not a usable engine object");
        return nullptr;
    }
    // The sprite joins the batch only once a clip exists. If create gives null, the batch is left
    // unchanged and the script still receives None, with no exception raised here.
    if (Animation3D* clip = Animation3D::create(animPath, ""))
        batch.addChildAndAnimation(instance, clip, startFrame, endFrame, frameRate, loop != 0, transTime,
                                   firstStartFrame);
    Py_RETURN_NONE;
}

// The argument struct and its parser hold the defaults, so a change to them is made there and not
// in this adapter.
PyObject* setCastShadow(Sprite3DBatchNode& batch, PyObject* args, PyObject* kwargs) {
    CastShadowArgs a;
    if (!parseCastShadowArgs(args, kwargs, a)) return nullptr;
    batch.setCastShadow(a.on != 0, a.groundHeight, a.offsetX, a.offsetZ);
    Py_RETURN_NONE;
}

PyObject* enableSpecular(Sprite3DBatchNode& batch, PyObject* args, PyObject* kwargs) {
    // "B" in the format writes an unsigned char, so this cannot be declared bool.
    // EnableSpecular(True, power=8) passes intensity -1 and power 8 on to the batch.
    unsigned char on = 0;
    float intensity = -1.0f, power = -1.0f;
    PyObject* texture = nullptr;
    if (!parseArgs(args, kwargs, "B|ffO", {"", "intensity", "power", "texture"}, &on, &intensity, &power, &texture))
        return nullptr;
    batch.enableSpecular(on != 0, intensity, power, engineObject<Texture2D>(texture));
    Py_RETURN_NONE;
}

void enableFog(Sprite3DBatchNode& batch, bool on) { batch.enableFog(on); }
void enableAlphaTest(Sprite3DBatchNode& batch, bool on) { batch.enableAlphaTest(on); }
void setLightMask(Sprite3DBatchNode& batch, unsigned mask) { batch.setLightMask(mask); }

}  // namespace

void defineSprite3DBatchNodeType() {
    // A raw entry's text starts with a full signature written by hand, so a changed format string
    // or default must be repeated there. A def entry gives just the parameter names.
    PyMethodDef* methods = buildTable(
        {
            B::def<"InitWithFile", initWithFile>(
                {"path",
                 "Loads the model file every batched sprite draws"}),
            Methods<Sprite3DBatchNode, "Node">::def<"AddBatchChild", addBatchChild>(
                {"sprite",
                 "Adds a sprite drawn with the batch's model where the sprite stands, while it is visible; the "
                 "batch's RemoveChild(sprite, True) or RemoveAllChildrenWithCleanup, sprite.Destroy() or dropping "
                 "the last reference to a sprite not entrusted takes it out"}),
            B::def<"SetLightMask", setLightMask>({"mask", "Sets the light flags that light the batch"}),
            B::def<"EnableAlphaTest", enableAlphaTest>(
                {"enabled",
                 "Drops nearly transparent pixels instead of blending them"}),
            B::raw<"AddChildAndAnimation", addChildAndAnimation>(
                {"sprite: CSprite3D, animPath: str, startFrame: int = 0, endFrame: int = -1, frameRate: float = 30, "
                 "loop: bool = False, transTime: float = 0, firstStartFrame: int = 0 -> None",
                 "Adds a sprite to the batch playing frames of a file's animation"}),
            B::raw<"SetCastShadow", setCastShadow>(
                {"cast: bool, groundHeight: float = <the shadow settings' ground height>, offsetX: int = 0, offsetZ: "
                 "int = 0 -> None",
                 "Whether the batch casts a shadow, on the ground at groundHeight"}),
            B::def<"EnableFog", enableFog>({"enabled", "Draws the batch in the scene's fog"}),
            B::raw<"EnableSpecular", enableSpecular>(
                {"enable: bool, intensity: float = -1, power: float = -1, texture: CTexture2D = None -> None",
                 "Lights with specular highlights (-1 keeps the current intensity and power)"}),
        },
        {nodeSet()});
    // Runs before the registration below, so that the type is already filled in when its address
    // is passed on.
    defineType(g_batchNode, "CSprite3DBatchNode", methods, initWith<createBatch>, false, false,
               "CSprite3DBatchNode()\nDraws the 3D sprites added with AddBatchChild in one batch");
    Python::registerExtendObjectType(&g_batchNode);
}

}  // namespace engine::bindings
