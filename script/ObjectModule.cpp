/*
 * Keeps one place per wrapper type name and builds the Python module C_object from the places that
 * are filled. registerObjectType finds a type's place by its name, and PyInit_C_object later walks
 * the places by index, handing each filled one to addTypeToModule. Registration therefore has to
 * come before module creation: a type stored later is found by registeredObjectType but enters the
 * module only through its own addTypeToModule call.
 */
#include "script/ObjectModule.h"

#include <cstring>

#include "engine/base/Log.h"
#include "script/PythonError.h"
#include "script/ScriptModules.h"

namespace engine::Python {

// A name's index here is also its index in g_registered, so moving a name moves its type in the
// order of adding. Each spelling has to equal the type's tp_name exactly, as strcmp makes the
// match.
const char* const kObjectTypeOrder[] = {
    "CNode", "CEventTouch", "CTouch", "CDisplayLinkDirector", "CGLView", "CLayer", "CLayerColor",
    "CLayerGradient", "CScene", "CSprite", "CTexture2D", "CTextureGrid", "CTextureCube", "CSpriteBatchNode",
    "CSpriteFrame", "CSpriteFrameCache", "CTextureCache", "CTextureGridCache", "CRenderTexture", "CClippingNode",
    "CParallaxNode", "CScale3Sprite", "CScale9Sprite", "CShaderSprite", "CMaterialObj2D", "CShaderSpriteFrame",
    "CAdvanceSprite", "CScrollLayer", "CTColorManager", "CParticleSystem", "CParticleSystemQuad", "CLabelBMFont",
    "CLabelTTF", "CLabelAtlas", "CLabelFreeType", "CEditText", "CInputBox", "CScheduler", "CTimerScriptHandler",
    "CEventListener", "CEventListenerHotKey", "CComponent", "CProfileComponent", "CSkeletonIKComponent",
    "CEffect3DProfileComponent", "CDrawNode", "CImageObject", "CSpeed", "CShow", "CHide", "CFlipX", "CFlipY",
    "CCallFunc", "CSequence", "CRepeat", "CRepeatForever", "CMoveTo", "CMoveBy", "CFadeTo", "CFadeIn", "CFadeOut",
    "CScaleTo", "CScaleBy", "CRotateTo", "CRotateBy", "CSpawn", "CDelayTime", "CBezierBy", "CBezierTo", "CJumpBy",
    "CTintTo", "CShaderState", "CProgressTimer", "CScreenShot", "CXmlElement", "CXmlDocument", "CUTF8String",
    "CScissorNode", "CHttpRequestObject", "CPluginIAP", "CPluginShare", "CPluginAnalytics", "CDownloader",
    "CVideoManager", "CRSACrypto", "CVideoRecordManager", "CLocationManager", "CEaseIn", "CEaseOut", "CEaseInOut",
    "CEaseExponentialIn", "CEaseExponentialOut", "CEaseExponentialInOut", "CEaseSineIn", "CEaseSineOut",
    "CEaseSineInOut", "CEaseElasticIn", "CEaseElasticOut", "CEaseElasticInOut", "CProgressTo", "CProgressFromTo",
    "CLabel", "CTextFieldTTF", "CWatchDelegate", "CWaves3D", "CShaky3D", "CControllerManager", "CCamera",
    "CViewportCamera", "CFrameBuffer", "CPostProcessObj", "CRenderTargetNode", "CGlobalEffectManager",
    "CSpineAnimationManager", "CSpineAnimation", "CSpineTrackEntry", "CSpineBone", "CSpineIKConstraint",
    "CLabelBatchNode", "CAppViewManager", "CGroupRenderNode", "CCanvas", "CChatWnd", "CWndInputManager",
};
const int kObjectTypeCount = static_cast<int>(sizeof kObjectTypeOrder / sizeof kObjectTypeOrder[0]);
// Adding or removing a name stops the build until this count is changed too.
static_assert(sizeof kObjectTypeOrder / sizeof kObjectTypeOrder[0] == 124);

namespace {

// Starts all null, and null marks an empty place. The pointers are stored without taking a
// reference, so a registered type object has to stay alive as long as this table is used.
PyTypeObject* g_registered[sizeof kObjectTypeOrder / sizeof kObjectTypeOrder[0]] = {};

// The size of -1 tells the interpreter that the module keeps its state in globals and cannot be
// set up separately for sub-interpreters.
PyModuleDef kObjectModule = {PyModuleDef_HEAD_INIT, "C_object", nullptr, -1, nullptr,
                             nullptr, nullptr, nullptr, nullptr};

}  // namespace

bool registerObjectType(PyTypeObject* type) {
    // The order of registration calls has no effect on the places: "CTouch" lands at index 2 even
    // if it comes first. A second type with the same name replaces the earlier pointer.
    for (int i = 0; i < kObjectTypeCount; ++i) {
        if (std::strcmp(kObjectTypeOrder[i], type->tp_name) == 0) {
            g_registered[i] = type;
            return true;
        }
    }
    logError("ERROR: C_object has no place for the type %s", type->tp_name);
    return false;
}

PyTypeObject* registeredObjectType(const char* name) {
    for (int i = 0; i < kObjectTypeCount; ++i) {
        // A known name with an empty place returns null from here, the same answer an unknown name
        // gets after the loop.
        if (std::strcmp(kObjectTypeOrder[i], name) == 0) return g_registered[i];
    }
    return nullptr;
}

bool addTypeToModule(PyObject* module, PyTypeObject* type) {
    // A type that is not ready would crash the first script that touches it.
    if (PyType_Ready(type) < 0) return false;
    // PyModule_AddObjectRef takes a reference of its own, so the caller's count on the type is
    // left as it was.
    return PyModule_AddObjectRef(module, type->tp_name, reinterpret_cast<PyObject*>(type)) == 0;
}

}  // namespace engine::Python

PyObject* PyInit_C_object() {
    using namespace engine::Python;
    PyObject* module = PyModule_Create(&kObjectModule);
    if (!module) {
        engine::Debug::printPythonError();
        return nullptr;
    }
    // A type that fails is reported and passed over, so the types behind it still reach the
    // module.
    for (PyTypeObject* type : g_registered) {
        if (type && !addTypeToModule(module, type)) engine::Debug::printPythonError();
    }
    return module;
}
