/*
 * Builds the C_extend Python module from one static method table, which joins the functions of the
 * extend namespace with three written here. Those three parse their Python arguments and pass the
 * work to a singleton: the renderer, the animation cache or the frame capture cache. Two of them
 * finish later, through a C++ closure that carries Python objects until the result arrives, so
 * much of the code is about who holds a reference and when it is dropped. Module start-up adds the
 * purge step of the extend caches first and then creates the module from the table.
 */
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
    // Null when the script gave a param but no callFunc; the answer then has nothing to run and
    // only drops the param.
    CallFunc* call = nullptr;  // retained
    // Not passed to the callFunc. It is held so that the script's object keeps a reference until
    // the job has answered, and it is null when the script gave None.
    PyObject* param = nullptr;  // one reference

    // One name becomes an int and any other count a pair, so names must hold either one entry or
    // at least two: {7} reaches the script as 7, and {7, 3} as (7, 3). Both references are dropped
    // at the end whether or not anything was called, so the reply cannot be used again afterwards.
    void answer(const std::vector<int>& names) {
        // The cast gives null for a CallFunc whose call is not a ScriptCallFunc; nothing is run
        // for it, but it is still released below.
        auto* script = call ? dynamic_cast<ScriptCallFunc*>(call->getScriptCall().get()) : nullptr;
        if (script) {
            // steal takes over the new object's one reference, so the value goes away with this
            // block. If building it fails, value is empty and the script is not called.
            Python::PyRef value = Python::PyRef::steal(
                names.size() == 1 ? PyLong_FromLong(names[0]) : Py_BuildValue("(ii)", names[0], names[1]));
            if (value) script->executeWithArgument(value.get());
            // AddExecJob returned long ago, so there is no script call left to raise into. An
            // error from building the value or from the script is printed here instead of staying
            // set for the next Python call.
            Debug::printPythonError();
        }
        // This comes after the script has run, because script points to an object reached through
        // call and must not outlive it.
        if (call) call->release();
        Py_XDECREF(param);
    }
};

// AddExecJob(jobName, param=None, callFunc=None): "GetDefaultFramebufferName" answers the bound
// frame buffer's name, "GetSpecificFramebufferName" the pair (param's name, the one bound before
// it was applied), in the render thread's next frame; the callFunc gets the answer first.
PyObject* addExecJob(PyObject*, PyObject* args, PyObject* kwargs) {
    const char* name = nullptr;
    // Both start as Py_None, so an argument left out and an explicit None take the same path
    // below. Parsing gives borrowed references, which is why anything kept for later needs its
    // own.
    PyObject *param = Py_None, *callFunc = Py_None;
    if (!parseArgs(args, kwargs, "s|OO:AddExecJob", {"", "param", "callFunc"}, &name, &param, &callFunc)) return nullptr;
    // A null call means two things here: no callFunc was given, or the object is not a CallFunc.
    // The next test tells them apart by looking at callFunc again.
    auto* call = callFunc == Py_None ? nullptr : dynamic_cast<CallFunc*>(actionArgument(callFunc));
    if (callFunc != Py_None && !call) {
        // Drops any exception the conversion left behind, so that the script sees the TypeError
        // that names AddExecJob.
        PyErr_Clear();
        PyErr_SetString(PyExc_TypeError, "AddExecJob: callFunc must be a CCallFunc or None");
        return nullptr;
    }
    const int kind = Renderer::execJobKind(name);
    // param is read as a frame buffer for the specific job alone. For the other kinds its type
    // does not matter, and a wrong type raises no error in any case: the pointer is just null.
    FrameBuffer* frameBuffer = kind == Renderer::kExecJobSpecificFramebuffer ? engineObject<FrameBuffer>(param) : nullptr;
    // Only jobs that will answer keep anything: an unknown name, or a specific job without a frame
    // buffer, still runs once in the frame but never calls back.
    const bool answers = kind == Renderer::kExecJobDefaultFramebuffer || frameBuffer;
    // Stays an empty function when no reply is needed, and is passed to the renderer like that.
    Renderer::ExecJobAnswer answer;
    if (answers && (call || param != Py_None)) {
        // The closure holds a plain pointer because a std::function can be copied: all copies
        // share this one reply, and the call deletes it, not the end of a copy. With a param but
        // no callFunc a reply is still made, just to keep the param.
        auto* reply = new ExecJobReply{call, param == Py_None ? nullptr : Py_NewRef(param)};
        // Paired with the release in ExecJobReply::answer. It has to happen before the job is
        // queued, since the script may drop its own reference as soon as this function returns.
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
    // A callback that cannot be called, None included, leaves this empty and raises no error; the
    // file is still loaded.
    Animation3DCache::LoadCallback done;
    if (PyCallable_Check(callback)) {
        // The target sits behind a shared_ptr so that the closure can be copied, as std::function
        // demands, while its copies share one HeldTarget. param travels in the same closure until
        // the load is done.
        done = [held = std::make_shared<HeldTarget>(callback), param = Python::PyRef::borrow(param)](bool loaded) {
            // The target is asked for only when the load has finished. If callable() then gives
            // nothing, the result is dropped without a call. The B format turns the flag into a
            // Python int, so the script gets 1 or 0 and not True or False.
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
        // Unlike the two functions above, a parse failure here ends in None and not in an
        // exception, so the script carries on after the report.
        reportParseFailure("RemoveSprite3DFrameAnimCache");
        Py_RETURN_NONE;
    }
    // The script's key passes through fitFrameAnimCacheKey before the lookup, so the cache sees
    // the fitted form and not the raw text.
    Sprite3DFrameAnimCache::getInstance()->removeFrameData(fitFrameAnimCacheKey(key));
    Py_RETURN_NONE;
}

// The two flags tell Python to call f with (module, args, kwargs), so they must stay in step with
// the three-parameter signature that asMethod casts away. Python keeps the name and doc pointers
// without copying the text, so both must live as long as the module; string literals do.
PyMethodDef function(const char* name, PyObject* (*f)(PyObject*, PyObject*, PyObject*), const char* doc) {
    return {name, asMethod(f), METH_VARARGS | METH_KEYWORDS, doc};
}

// The module's table order.
PyMethodDef kMethods[] = {
    function("SetNodeForce2DRender", extend::setNodeForce2DRender,
             "SetNodeForce2DRender(node: CNode, on: bool, recursive: bool = False) -> None\nDraws the node (and "
             "with recursive its children) in the 2D pass"),
    function("SetNodePosRoundUpInteger", extend::setNodePosRoundUpInteger,
             "SetNodePosRoundUpInteger(node: CNode, on: bool, recursive: bool = False) -> None\nRounds the node's "
             "drawn position to whole pixels (with recursive its children too)"),
    function("Remove3DCacheData", extend::remove3DCacheData,
             "Remove3DCacheData(rmSprite3DCache: bool = False, rmAnim3DCache: bool = False, rmParticle3DCache: bool "
             "= False) -> None\nEmpties the chosen 3D caches of what no object uses"),
    function("LoadAnimation3DAsync", loadAnimation3DAsync,
             "LoadAnimation3DAsync(path: str, callback: object, callbackParam: object) -> None\nLoads a 3D "
             "animation file in the background, then calls callback(loaded 1 or 0, callbackParam) on the game thread"),
    function("RemoveEffect3DCacheData", extend::removeEffect3DCacheData,
             "RemoveEffect3DCacheData(force: bool = False) -> None\nEmpties the 3D effect caches (with force, also "
             "what is in use)"),
    function("SetEffect3DResPath", extend::setEffect3DResPath,
             "SetEffect3DResPath(path: str) -> None\nSets the folder of the 3D effect files ('' clears it)"),
    function("GetEffect3DResPath", extend::getEffect3DResPath,
             "GetEffect3DResPath() -> str\nThe folder of the 3D effect files"),
    function("AddShaderCodesToCache", extend::addShaderCodesToCache,
             "AddShaderCodesToCache(key: str, vertVarCode: str = '', vertCode: str = '', fragVarCode: str = '', "
             "fragCode: str = '', uniformShaderState: CShaderState = None) -> None\nStores shader code pieces under "
             "the key for the shaders made later"),
    function("RemoveShaderCodesFromCache", extend::removeShaderCodesFromCache,
             "RemoveShaderCodesFromCache(*args: object) -> bool\nDoes nothing (the stored code goes with the cache "
             "purge); answers True"),
    function("Remove3DCacheShader", extend::remove3DCacheShader,
             "Remove3DCacheShader() -> None\nDrops the cached shader programs no object uses"),
    function("Remove2DCacheDataForEditor", extend::remove2DCacheDataForEditor,
             "Remove2DCacheDataForEditor(rmSpriteFrameCache: bool = True, rmTextureCache: bool = True) -> "
             "None\nEmpties the sprite frame and texture caches"),
    function("Get3DTrianglesAndBonesNum", extend::get3DTrianglesAndBonesNum,
             "Get3DTrianglesAndBonesNum(cameraFlag: int) -> (int, int) or None\nThe (triangles, bones) of the "
             "visible 3D sprites and batched copies (each its batch's model) the running scene's first camera whose flag bit is in the mask cameraFlag (1: the default camera) sees; None without a scene or such a visible camera"),
    function("GetSprite3DNum", extend::getSprite3DNum,
             "GetSprite3DNum(skeletonOnly: bool, cameraFlag: int) -> int or None\nThe number of visible 3D sprites "
             "and batched copies the camera of the mask cameraFlag (1: the default camera) sees (only those with bones with skeletonOnly); None without a scene or such a visible camera"),
    function("GetSprite3DTriangleList", extend::getSprite3DTriangleList,
             "GetSprite3DTriangleList(path: str, getNormal: bool = False) -> list or None\nThe triangles of a model "
             "file of Resources/ in the model's own space, three vertices a triangle: (x, y, z, u, v), or with "
             "getNormal and a model with normals (x, y, z, nx, ny, nz, u, v); u and v are 0 for a model without "
             "texture coordinates. [] for a missing file (with an ERROR_RES line), None for a wrong argument"),
    function("GetSprite3DMeshDatas", extend::getSprite3DMeshDatas,
             "GetSprite3DMeshDatas(path: str, isExtraSkin: bool = False) -> dict or None\nThe nodes, meshes and "
             "materials of a model file as a dictionary; None for a file that does not load"),
    function("IsOwnBySprite3D", extend::isOwnBySprite3D,
             "IsOwnBySprite3D(node: CNode) -> int or None\nWhether the node belongs to a 3D sprite: 1 or 0; None for None or a dead node"),
    function("Get3DFileType", extend::get3DFileType,
             "Get3DFileType(path: str) -> str\nThe kind of a model file: 'skin', 'model_animation', 'model', "
             "'animation' or '' (any other file, a missing one too)"),
    function("Save3DToFile", extend::save3DToFile,
             "Save3DToFile(path: str, fileType: str, params: dict, compress: bool = False) -> int\nWrites a mesh "
             "dictionary as a model file (path + '.c3t' or '.c3b'); 1 when written, 0 for another fileType or a file "
             "that cannot be written, with a line saying which and the script line"),
    function("ConnectNodeToCanvas", extend::connectNodeToCanvas,
             "ConnectNodeToCanvas(node: CNode, canvas: CCanvas or None, recursive: bool = False) -> None\nDraws the "
             "node into the canvas (None: back to the scene); TypeError for None or a dead node"),
    function("GetNodeConnectedCanvas", extend::getNodeConnectedCanvas,
             "GetNodeConnectedCanvas(node: CNode) -> CCanvas or None\nThe canvas the node draws into, None for the scene; TypeError for None or a dead node"),
    function("GetRootBoneList", extend::getRootBoneList,
             "GetRootBoneList(sprite: CSprite3D) -> list[str] or None\nThe names of the skeleton's root bones; None for None, a dead sprite or one without a skeleton"),
    function("GetChildBonesListByName", extend::getChildBonesListByName,
             "GetChildBonesListByName(sprite: CSprite3D, boneName: str) -> list[str] or None\nThe names of the "
             "bone's child bones; None for None, a dead sprite, no skeleton or no such bone"),
    function("RemoveSprite3DFrameAnimCache", removeSprite3DFrameAnimCache,
             "RemoveSprite3DFrameAnimCache(cacheKey: str = '') -> None\nDrops the captured frames under the key ('' "
             "every capture) that no sprite shows"),
    function("BindGlobalBlendFuncSeparateType", extend::bindGlobalBlendFuncSeparateType,
             "BindGlobalBlendFuncSeparateType(type: int) -> None\nSets how the drawing that follows blends its "
             "alpha with the frame's"),
    function("AddExecJob", addExecJob,
             "AddExecJob(jobName: str, param: object = None, callFunc: CCallFunc = None) -> None\nAsks the renderer "
             "for a frame buffer name ('GetDefaultFramebufferName' or 'GetSpecificFramebufferName' of param) and "
             "calls callFunc with it on the game thread: an int, or (name, previous name) for the specific one; other names never call"),
    {nullptr, nullptr, 0, nullptr},
};

// The size of -1 says that the module keeps its state in globals and cannot be set up separately
// for sub-interpreters. Python holds on to this definition and to kMethods, so both are static,
// and the table must end with its null entry because that is how Python finds the end.
PyModuleDef kModule = {PyModuleDef_HEAD_INIT, "C_extend", nullptr, -1, kMethods, nullptr, nullptr, nullptr, nullptr};

}  // namespace
}  // namespace engine::bindings

// Python's naming rule for module start-up functions is PyInit_ followed by the module name, so
// this name and the "C_extend" in kModule must change together. A failed creation returns null
// with the Python error set.
PyObject* PyInit_C_extend() {
    engine::bindings::extend::addExtendPurgeStep();
    return PyModule_Create(&engine::bindings::kModule);
}
