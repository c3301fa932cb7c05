#include "bindings/ExtendModule.h"

#include <memory>
#include <utility>

#include "bindings/ActionBindings.h"
#include "bindings/BindingFrame.h"
#include "bindings/BindingValues.h"
#include "bindings/ExtendFunctions.h"
#include "bindings/HeldTarget.h"
#include "bindings/ScriptCallFunc.h"
#include "engine/2d/ActionInstant.h"
#include "engine/renderer/FrameBuffer.h"
#include "engine/renderer/Renderer.h"
#include "script/Call.h"
#include "script/PythonError.h"
#include "sprite3d/Animation3D.h"
#include "sprite3d/FrameAnimCacheKey.h"
#include "sprite3d/Sprite3DFrameAnimCache.h"

namespace engine::bindings {
namespace {

// What a frame-buffer job hands back to the scripts, owned on the game thread: the answer runs
// there exactly once and deletes it, so no script reference is dropped on the render thread.
struct ExecJobReply {
    CallFunc* call = nullptr;  // retained
    PyObject* param = nullptr;  // one reference

    void answer(const std::vector<int>& names) {
        auto* script = call ? dynamic_cast<ScriptCallFunc*>(call->getScriptCall().get()) : nullptr;
        if (script) {
            Python::PyRef value = Python::PyRef::steal(
                names.size() == 1 ? PyLong_FromLong(names[0]) : Py_BuildValue("(ii)", names[0], names[1]));
            if (value) script->executeWithArgument(value.get());
            Debug::printPythonError();
        }
        if (call) call->release();
        Py_XDECREF(param);
    }
};

// AddExecJob(jobName, param=None, callFunc=None): "GetDefaultFramebufferName" answers the bound
// frame buffer's name, "GetSpecificFramebufferName" the pair (param's name, the one bound before
// it was applied), in the render thread's next frame; the callFunc gets the answer first.
PyObject* addExecJob(PyObject*, PyObject* args, PyObject* kwargs) {
    const char* name = nullptr;
    PyObject *param = Py_None, *callFunc = Py_None;
    if (!parseArgs(args, kwargs, "s|OO:AddExecJob", {"", "param", "callFunc"}, &name, &param, &callFunc)) return nullptr;
    auto* call = callFunc == Py_None ? nullptr : dynamic_cast<CallFunc*>(actionArgument(callFunc));
    if (callFunc != Py_None && !call) {
        PyErr_Clear();
        PyErr_SetString(PyExc_TypeError, "AddExecJob: callFunc must be a CCallFunc or None");
        return nullptr;
    }
    const int kind = Renderer::execJobKind(name);
    FrameBuffer* frameBuffer = kind == Renderer::kExecJobSpecificFramebuffer ? engineObject<FrameBuffer>(param) : nullptr;
    // Only jobs that will answer keep anything: an unknown name, or a specific job without a frame
    // buffer, still runs once in the frame but never calls back.
    const bool answers = kind == Renderer::kExecJobDefaultFramebuffer || frameBuffer;
    Renderer::ExecJobAnswer answer;
    if (answers && (call || param != Py_None)) {
        auto* reply = new ExecJobReply{call, param == Py_None ? nullptr : Py_NewRef(param)};
        if (call) call->retain();
        answer = [reply](const std::vector<int>& names) {
            reply->answer(names);
            delete reply;
        };
    }
    Renderer::getInstance()->addExecJob(name, frameBuffer, answer);
    Py_RETURN_NONE;
}

// LoadAnimation3DAsync(path, callback, callbackParam): preloads the file's first clip; the
// callback gets (1 or 0, callbackParam) on a later game-thread pass.
PyObject* loadAnimation3DAsync(PyObject*, PyObject* args, PyObject* kwargs) {
    const char* path = nullptr;
    PyObject *callback = Py_None, *param = Py_None;
    if (!parseArgs(args, kwargs, "sOO:LoadAnimation3DAsync", {"", "", ""}, &path, &callback, &param)) return nullptr;
    Animation3DCache::LoadCallback done;
    if (PyCallable_Check(callback)) {
        done = [held = std::make_shared<HeldTarget>(callback), param = Python::PyRef::borrow(param)](bool loaded) {
            if (const Python::PyRef target = held->callable())
                Python::callObject(target.get(), nullptr, nullptr, "(BO)", static_cast<unsigned char>(loaded),
                                   param.get());
        };
    }
    Animation3DCache::getInstance()->loadAnimAsync(path, std::move(done));
    Py_RETURN_NONE;
}

// RemoveSprite3DFrameAnimCache(cacheKey=""): drops the capture under the key, or with no key
// every capture, unless a sprite still shows it. A bad argument is reported and removes nothing.
PyObject* removeSprite3DFrameAnimCache(PyObject*, PyObject* args, PyObject* kwargs) {
    const char* key = "";
    if (!parseArgs(args, kwargs, "|s:RemoveSprite3DFrameAnimCache", {"cacheKey"}, &key)) {
        reportParseFailure("RemoveSprite3DFrameAnimCache");
        Py_RETURN_NONE;
    }
    Sprite3DFrameAnimCache::getInstance()->removeFrameData(fitFrameAnimCacheKey(key));
    Py_RETURN_NONE;
}

PyMethodDef function(const char* name, PyObject* (*f)(PyObject*, PyObject*, PyObject*)) {
    return {name, asMethod(f), METH_VARARGS | METH_KEYWORDS, ""};
}

// The module's table order.
PyMethodDef kMethods[] = {
    function("SetNodeForce2DRender", extend::setNodeForce2DRender),
    function("SetNodePosRoundUpInteger", extend::setNodePosRoundUpInteger),
    function("Remove3DCacheData", extend::remove3DCacheData),
    function("LoadAnimation3DAsync", loadAnimation3DAsync),
    function("RemoveEffect3DCacheData", extend::removeEffect3DCacheData),
    function("SetEffect3DResPath", extend::setEffect3DResPath),
    function("GetEffect3DResPath", extend::getEffect3DResPath),
    function("AddShaderCodesToCache", extend::addShaderCodesToCache),
    function("RemoveShaderCodesFromCache", extend::removeShaderCodesFromCache),
    function("Remove3DCacheShader", extend::remove3DCacheShader),
    function("Remove2DCacheDataForEditor", extend::remove2DCacheDataForEditor),
    function("Get3DTrianglesAndBonesNum", extend::get3DTrianglesAndBonesNum),
    function("GetSprite3DNum", extend::getSprite3DNum),
    function("GetSprite3DTriangleList", extend::getSprite3DTriangleList),
    function("GetSprite3DMeshDatas", extend::getSprite3DMeshDatas),
    function("IsOwnBySprite3D", extend::isOwnBySprite3D),
    function("Get3DFileType", extend::get3DFileType),
    function("Save3DToFile", extend::save3DToFile),
    function("ConnectNodeToCanvas", extend::connectNodeToCanvas),
    function("GetNodeConnectedCanvas", extend::getNodeConnectedCanvas),
    function("GetRootBoneList", extend::getRootBoneList),
    function("GetChildBonesListByName", extend::getChildBonesListByName),
    function("RemoveSprite3DFrameAnimCache", removeSprite3DFrameAnimCache),
    function("BindGlobalBlendFuncSeparateType", extend::bindGlobalBlendFuncSeparateType),
    function("AddExecJob", addExecJob),
    {nullptr, nullptr, 0, nullptr},
};

PyModuleDef kModule = {PyModuleDef_HEAD_INIT, "C_extend", nullptr, -1, kMethods, nullptr, nullptr, nullptr, nullptr};

}  // namespace
}  // namespace engine::bindings

PyObject* PyInit_C_extend() {
    engine::bindings::extend::addExtendPurgeStep();
    return PyModule_Create(&engine::bindings::kModule);
}
