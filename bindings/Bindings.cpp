/*
 * Fills the script types of the whole binding layer by calling one define function after another
 * from a single entry point, registerBindingTypes. The headers above supply those functions, and
 * nothing else of theirs is used here. A static flag shared by all calls lets the list run through
 * once only. The work of building method tables and type objects happens in the define functions;
 * what this code settles is the order in which they run.
 */
#include "bindings/Bindings.h"

#include "bindings/ActionBindings.h"
#include "bindings/AppViewBindings.h"
#include "bindings/CaptureFrameSprite3DBindings.h"
#include "bindings/ChatWndBindings.h"
#include "bindings/ComponentBindings.h"
#include "bindings/ControllerBindings.h"
#include "bindings/DirectorBindings.h"
#include "bindings/AtlasBindings.h"
#include "bindings/AdvanceSpriteBindings.h"
#include "bindings/DrawNodeBindings.h"
#include "bindings/FrameBufferBindings.h"
#include "bindings/CanvasBindings.h"
#include "bindings/GLViewBindings.h"
#include "bindings/GridActionBindings.h"
#include "bindings/ScreenShotBindings.h"
#include "bindings/LabelBindings.h"
#include "bindings/HttpBindings.h"
#include "bindings/LabelFreeTypeBindings.h"
#include "bindings/LabelWrapperBindings.h"
#include "bindings/LayerBindings.h"
#include "bindings/Material3DBindings.h"
#include "bindings/SkyboxBindings.h"
#include "bindings/LightBindings.h"
#include "bindings/BillBoardBindings.h"
#include "bindings/DrawNode3DBindings.h"
#include "bindings/MotionStreak3DBindings.h"
#include "bindings/Animate3DBindings.h"
#include "bindings/Effect3DBindings.h"
#include "bindings/NodeBindings.h"
#include "bindings/ParallaxNodeBindings.h"
#include "bindings/ParticleBindings.h"
#include "bindings/ProgressTimerBindings.h"
#include "bindings/SpineBindings.h"
#include "bindings/RenderGroupBindings.h"
#include "bindings/RenderTextureBindings.h"
#include "bindings/ResourceBindings.h"
#include "bindings/ServiceBindings.h"
#include "bindings/Scale3SpriteBindings.h"
#include "bindings/Scale9SpriteBindings.h"
#include "bindings/ScrollLayerBindings.h"
#include "bindings/SceneBindings.h"
#include "bindings/ShaderSpriteBindings.h"
#include "bindings/TextureCacheBindings.h"
#include "bindings/SpriteBindings.h"
#include "bindings/ReskinnedSprite3DBindings.h"
#include "bindings/SortSprite3DBindings.h"
#include "bindings/Sprite3DBatchNodeBindings.h"
#include "bindings/EditableSprite3DBindings.h"
#include "bindings/Sprite3DBindings.h"
#include "bindings/SpriteFrameBindings.h"
#include "bindings/TimerBindings.h"
#include "bindings/InputBoxBindings.h"
#include "bindings/WndInputBindings.h"
#include "bindings/TextFieldBindings.h"
#include "bindings/EditTextBindings.h"
#include "bindings/GlobalEffectManagerBindings.h"
#include "bindings/PostProcessObjBindings.h"
#include "bindings/PluginBindings.h"

namespace engine::bindings {

void registerBindingTypes() {
    // A plain flag without locking: two threads making the first call together could both get past
    // the test, so the calls must come from one thread at a time.
    static bool done = false;
    if (done) return;
    // Set before the list runs, so a call made from inside one of the define functions returns at
    // once instead of starting the list again. It also means that a run cut short is not repeated
    // by a later call.
    done = true;
    // A further binding header needs its include above and its define call in this list, placed
    // after the calls it builds on.
    defineNodeType();
    defineLayerTypes();
    defineParallaxNodeType();
    defineSpriteTypes();
    defineSpriteFrameTypes();
    defineAdvanceSpriteType();
    defineRenderGroupTypes();
    defineSceneTypes();
    defineDirectorType();
    defineTextureCacheType();
    defineTimerTypes();
    defineActionTypes();
    defineDrawNodeType();
    defineLabelFreeTypeType();
    defineLabelType();
    defineLabelWrapperTypes();
    defineAtlasTypes();
    defineRenderTextureType();
    defineFrameBufferType();
    defineGlobalEffectManagerType();
    definePostProcessObjType();
    defineRenderTargetNodeType();
    defineScreenShotType();
    defineGLViewType();
    // Has no methods of its own: the type gets the node method set as its whole table.
    defineCanvasType();
    defineGridActionTypes();
    // Textures, images, grids, colour tables, XML, UTF-8 strings, RSA; CTexture2D's methods
    // come from here, after the sprite types that return textures.
    defineResourceBindingTypes();
    defineShaderSpriteTypes();
    defineScale9SpriteType();
    defineScale3SpriteType();
    defineScrollLayerType();
    defineProgressTimerType();
    defineParticleTypes();
    defineSpineTypes();
    defineNetworkTypes();
    // Placed in C_object by the C_extend types step.
    defineMaterialObjType();
    defineSprite3DType();
    defineReskinnedSprite3DType();
    defineSortSprite3DType();
    // Its method table also takes in the sets of sprite3DSet() and nodeSet(), and it registers its
    // type as an extend object itself.
    defineCaptureFrameSprite3DType();
    defineSprite3DBatchNodeType();
    defineEditableSprite3DType();
    defineSkyboxTypes();
    defineLightTypes();
    defineBillBoardType();
    defineDrawNode3DType();
    defineMotionStreak3DType();
    defineAnimate3DType();
    defineComponentTypes();
    defineEffect3DType();
    defineInputBoxType();
    defineWndInputManagerType();
    defineTextFieldType();
    defineEditTextType();
    defineServiceTypes();
    definePluginTypes();
    defineControllerManagerType();
    defineAppViewManagerType();
    defineChatWndType();
}

}  // namespace engine::bindings
