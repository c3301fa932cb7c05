/*
 * Lets scripts empty the engine's 3D, effect and 2D caches, set the effect resource path and
 * register shader code. Most of the emptying happens before the call returns, but work on shader
 * programs and post-processing is posted to the render thread and may still be waiting by then.
 * Remove3DCacheData and the director's purge step go through the same purge3DCaches, the purge
 * with all its flags on.
 */
#include "bindings/ExtendFunctions.h"

#include "bindings/BindingFrame.h"
#include "bindings/BindingValues.h"
#include "effects/EffectShaderCache.h"
#include "effects/ResMgr.h"
#include "engine/2d/SpriteFrameCache.h"
#include "engine/base/Director.h"
#include "engine/base/DirectorPurgeSteps.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/ShaderCodeContainer.h"
#include "engine/renderer/ShaderState.h"
#include "engine/renderer/TextureCache.h"
#include "particles3d/PUCommands.h"
#include "sprite3d/Animation3D.h"
#include "sprite3d/Sprite3DCache.h"
#include "spritex/PostProcessManager.h"

namespace engine::bindings::extend {
namespace {

constexpr int kPurgeExtendCaches = 14;  // with the static pointers, ahead of the caches

// Objects released inside body are deleted at once; the director's switch is restored after.
template <class Body>
void deletingImmediately(Body body) {
    Director* director = Director::getInstance();
    // The old value is saved instead of assuming false, so that calls can nest: an inner call that
    // finds the switch on leaves it on for the rest of the outer body.
    const bool was = director->isDeleteImmediately();
    director->setDeleteImmediately(true);
    body();
    director->setDeleteImmediately(was);
}

bool noArguments(PyObject* args, PyObject* kwargs, const char* function) {
    // Python passes a null kwargs when a call has no keywords, so the pointer is tested before its
    // size is read. An empty dictionary counts as no arguments too.
    if (PyTuple_GET_SIZE(args) == 0 && (!kwargs || PyDict_GET_SIZE(kwargs) == 0)) return true;
    PyErr_Format(PyExc_TypeError, "%s() takes no arguments", function);
    return false;
}

void postReleaseDisabledEffects() {
    // The manager is looked up when the task runs, so it is used on the render thread and nothing
    // is captured from the caller.
    ThreadTaskManager::getInstance()->postRenderTask([] { PostProcessManager::getInstance()->releaseDisabledEffects(); });
}

void purge3DCaches(bool sprites, bool animations, bool particles) {
    deletingImmediately([&] {
        if (sprites) Sprite3DCache::getInstance()->removeAllSpriteData();
        if (animations) Animation3DCache::getInstance()->removeAllAnimations();
        // Particle caches are not emptied here: the purge is written as a command into the
        // director's buffer. Without the flag or without a buffer the pointer is null, and the
        // step is skipped.
        if (ZQCommandBuffer* buffer = particles ? Director::getInstance()->getCommandBuffer() : nullptr)
            writePUCachePurge(*buffer);
        // Runs whatever the flags are, so Remove3DCacheData() without arguments empties no cache
        // but still releases the disabled effects.
        postReleaseDisabledEffects();
    });
}

}  // namespace

// Remove3DCacheData(rmSprite3DCache=0, rmAnim3DCache=0, rmParticle3DCache=0)
PyObject* remove3DCacheData(PyObject*, PyObject* args, PyObject* kwargs) {
    unsigned char sprites = 0, animations = 0, particles = 0;
    if (!parseArgs(args, kwargs, "|BBB:Remove3DCacheData", {"rmSprite3DCache", "rmAnim3DCache", "rmParticle3DCache"},
                   &sprites, &animations, &particles))
        return nullptr;
    purge3DCaches(sprites, animations, particles);
    Py_RETURN_NONE;
}

// RemoveEffect3DCacheData(force=0): the effect programs on the render thread, then the effect
// resources and the mod and pee readers (all with force, else those only their cache holds).
PyObject* removeEffect3DCacheData(PyObject*, PyObject* args, PyObject* kwargs) {
    unsigned char force = 0;
    if (!parseArgs(args, kwargs, "|B:RemoveEffect3DCacheData", {"force"}, &force)) return nullptr;
    deletingImmediately([] {
        ThreadTaskManager::getInstance()->postRenderTask([] { Eff3D::EffectShaderCache::getInstance()->clear(); });
    });
    Eff3D::RemoveEffect3DCacheData(force != 0);
    Py_RETURN_NONE;
}

// SetEffect3DResPath(path): a missing trailing "/" is added; "" clears. Bad arguments do nothing.
PyObject* setEffect3DResPath(PyObject*, PyObject* args, PyObject* kwargs) {
    const char* path = nullptr;
    if (!parseArgs(args, kwargs, "s:SetEffect3DResPath", {""}, &path)) {
        // The parse error has to be cleared, because returning None with an exception still set
        // makes Python raise a SystemError.
        PyErr_Clear();
        Py_RETURN_NONE;
    }
    Eff3D::EffectShaderCache::getInstance()->setEffect3DResPath(path);
    Py_RETURN_NONE;
}

PyObject* getEffect3DResPath(PyObject*, PyObject* args, PyObject* kwargs) {
    if (!noArguments(args, kwargs, "GetEffect3DResPath")) return nullptr;
    // Held in a local so that the data pointer and the size belong to the same string while Python
    // reads them.
    const std::string path = Eff3D::EffectShaderCache::getInstance()->getEffect3DResPath();
    return PyUnicode_FromStringAndSize(path.data(), Py_ssize_t(path.size()));
}

// AddShaderCodesToCache(key, vertVarCode="", vertCode="", fragVarCode="", fragCode="",
// uniformShaderState=None)
PyObject* addShaderCodesToCache(PyObject*, PyObject* args, PyObject* kwargs) {
    // Only the key is required. A part of the shader code that is left out reaches the container
    // as an empty string, not as null.
    const char *key = nullptr, *vertVar = "", *vert = "", *fragVar = "", *frag = "";
    PyObject* stateObject = Py_None;
    if (!parseArgs(args, kwargs, "s|ssssO:AddShaderCodesToCache",
                   {"", "vertVarCode", "vertCode", "fragVarCode", "fragCode", "uniformShaderState"}, &key, &vertVar,
                   &vert, &fragVar, &frag, &stateObject))
        return nullptr;
    ShaderState* state = nullptr;
    // An object of the wrong type ends the call here, before anything is added to the cache. None
    // is accepted and stands for no shader state.
    if (!objectOrNone(stateObject, "AddShaderCodesToCache", state)) return nullptr;
    ShaderCodeContainer::addShaderCodesToCache(key, vertVar, vert, fragVar, frag, state);
    Py_RETURN_NONE;
}

// Kept for old scripts: the cache is emptied by the purge only.
PyObject* removeShaderCodesFromCache(PyObject*, PyObject*, PyObject*) { Py_RETURN_TRUE; }

// Remove3DCacheShader(): the render thread drops the programs only its cache holds.
PyObject* remove3DCacheShader(PyObject*, PyObject* args, PyObject* kwargs) {
    if (!noArguments(args, kwargs, "Remove3DCacheShader")) return nullptr;
    ThreadTaskManager::getInstance()->postRenderTask([] { GLProgramCache::getInstance()->removeUnusedPrograms(); });
    Py_RETURN_NONE;
}

// Remove2DCacheDataForEditor(rmSpriteFrameCache=1, rmTextureCache=1)
PyObject* remove2DCacheDataForEditor(PyObject*, PyObject* args, PyObject* kwargs) {
    // Both flags start at 1, the reverse of Remove3DCacheData, so a call without arguments empties
    // everything listed here; rmTextureCache=0 keeps the textures.
    unsigned char frames = 1, textures = 1;
    if (!parseArgs(args, kwargs, "|BB:Remove2DCacheDataForEditor", {"rmSpriteFrameCache", "rmTextureCache"}, &frames,
                   &textures))
        return nullptr;
    // The switch covers both groups, so frames and textures whose last reference goes here are
    // deleted during the call.
    deletingImmediately([&] {
        if (frames) {
            SpriteFrameCache::getInstance()->removeSpriteFrames();
            SpriteFrameCache::getInstance()->removePlistInfoCache();
        }
        if (textures) TextureCache::getInstance()->removeAllTextures();
    });
    Py_RETURN_NONE;
}

void addExtendPurgeStep() {
    // Makes repeated calls harmless: a second one returns before it can add the step again, which
    // would purge the caches twice.
    static bool added = false;
    if (added) return;
    added = true;
    addDirectorPurgeStep(kPurgeExtendCaches, "3D caches", [](bool) { purge3DCaches(true, true, true); });
}

}  // namespace engine::bindings::extend
