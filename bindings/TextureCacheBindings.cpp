/*
 * Gives scripts the engine's texture cache as CTextureCache, reached through GetInstance. Direct
 * loads and lookups wrap the Texture2D the cache answers and return it at once. addImageAsync
 * instead hands the cache a shared ScriptTextureCallback, through which the texture and the
 * script's number come back later. Both ways of loading run inside withPixelFormat, which applies
 * the script's format choice to the request. The size limit methods work on TextureCacheLru's
 * static settings, and the removal of unused textures is requested from the Director.
 */
#include "bindings/TextureCacheBindings.h"

#include "bindings/HeldTarget.h"
#include "bindings/SpriteBindings.h"
#include "engine/base/Director.h"
#include "engine/renderer/TextureCache.h"
#include "engine/renderer/TextureCacheLru.h"
#include "script/PyRef.h"
#include "script/PythonError.h"

namespace engine::bindings {

PyTypeObject CTextureCacheType = blankTypeObject("CTextureCache", 0);

namespace {

using C = Methods<TextureCache, "TextureCache">;
using Python::PyRef;

PyObject* getInstance(PyTypeObject*, PyObject*, PyObject*) {
    return toPython(found(TextureCache::getInstance(), &CTextureCacheType));
}

PyObject* addImage(TextureCache& cache, PyObject* args, PyObject* kwargs) {
    const char* path = nullptr;
    int pixelFormat = -1;
    unsigned char lowRes = 0;
    if (!parseArgs(args, kwargs, "s|iB", {"", "pixelFormat", "lowRes"}, &path, &pixelFormat, &lowRes)) return nullptr;
    // The lambda captures by reference, which holds because it runs before this function returns.
    // The default alpha format is read inside it, while withPixelFormat is in effect, and not
    // beforehand.
    Texture2D* texture = withPixelFormat(pixelFormat, [&] {
        // With asynchronous loading enabled the request takes this other route, yet it still
        // yields the texture to this call, so no callback is passed.
        if (cache.isAsyncEnabled()) return cache.addImageAsyncTextureSync(path, lowRes != 0, nullptr);
        return cache.addImageEX(path, Texture2D::getDefaultAlphaPixelFormat(), false, lowRes != 0, false);
    });
    return wrapTexture(texture);
}

// The completion: callback(texture or None, param) on the game thread; a bound method is held
// weakly and looked up by name at the call.
class ScriptTextureCallback : public AsyncScriptCallback {
public:
    explicit ScriptTextureCallback(PyObject* callable) : target_(callable) {}
    void call(Texture2D* texture, int argument) override {
        // The engine calls this from C++, where the interpreter lock may not be held, and the
        // lines below create and release Python objects.
        PyGILState_STATE state = PyGILState_Ensure();
        // An empty reference means the target no longer exists, for example a bound method whose
        // object is gone; the finished load is then dropped silently. The references in this block
        // end with it, before the lock is given back.
        if (PyRef function = target_.callable()) {
            // Both branches yield a reference of their own, so steal can take it over; None needs
            // Py_NewRef for that.
            PyRef wrapper = PyRef::steal(texture ? wrapTexture(texture) : Py_NewRef(Py_None));
            PyRef result = PyRef::steal(PyObject_CallFunction(function.get(), "(Oi)", wrapper.get(), argument));
            // No script is waiting for this call, so an exception from the callback is printed
            // here instead of being passed on.
            if (!result) Debug::printPythonError();
        }
        PyGILState_Release(state);
    }

private:
    HeldTarget target_;
};

PyObject* addImageAsync(TextureCache& cache, PyObject* args, PyObject* kwargs) {
    const char* path = nullptr;
    PyObject* callback = nullptr;
    // The number is required and comes back unchanged, so one callback can serve several requests:
    // param 7 leads to callback(texture, 7).
    int param = 0, pixelFormat = -1;
    unsigned char lowRes = 0;
    if (!parseArgs(args, kwargs, "sOi|iB", {"", "", "", "pixelFormat", "lowRes"}, &path, &callback, &param, &pixelFormat,
                   &lowRes)) {
        return nullptr;
    }
    // Anything that cannot be called is held as nothing: the request then calls no one.
    std::shared_ptr<AsyncScriptCallback> call;
    // A callback that cannot be called, None for instance, raises no error; the image is still
    // requested, with an empty pointer.
    if (PyCallable_Check(callback)) call = std::make_shared<ScriptTextureCallback>(callback);
    withPixelFormat(pixelFormat, [&] {
        // Moving the pointer leaves this function with no share in the callback, so its lifetime
        // passes to the cache.
        cache.addImageAsyncPy(path, std::move(call), param, lowRes != 0);
        // A dummy result, which the caller ignores; the load's outcome travels through the
        // callback.
        return 0;
    });
    Py_RETURN_NONE;
}

// Uses the plain Python signature because its table entry is a bare METH_NOARGS one. It only files
// a request with the Director, so textures are not dropped during the call.
PyObject* removeUnused(PyObject*, PyObject*) {
    Director::getInstance()->requestRemoveUnused(2);
    Py_RETURN_NONE;
}

PyObject* addUserTexture(TextureCache& cache, Texture2D* texture, std::string key) {
    // Wraps the texture the cache answers and not the argument, so a script should go on with the
    // returned object.
    return wrapTexture(cache.addUserTexture(texture, key));
}

}  // namespace

// ReloadTextureForKey and ReloadTextureForKeyAsync run the same call, so a script need not wait
// for a completion after either. The lambdas for the size limit and for IsEnableTextureLru ignore
// their cache argument, since those settings are static. The limit is a count of bytes: 64 MiB is
// 67108864.
void defineTextureCacheType() {
    PyMethodDef* table = buildTable(
        {
            C::statik<"GetInstance", getInstance>({"-> CTextureCache", "The texture cache"}),
            C::raw<"AddImage", addImage, "addImage">(
                {"path: str, pixelFormat: int = -1, lowRes: bool = False -> CTexture2D or None",
                 "The texture of an image file of Resources/, loaded once"}),
            C::raw<"AddImageAsync", addImageAsync, "addImageAsync">(
                {"path: str, callback: object, param: int, pixelFormat: int = -1, lowRes: bool = False -> None",
                 "Loads the image on a worker, then calls callback with the texture and param"}),
            {"RemoveUnusedTextures", removeUnused, METH_NOARGS,
             "RemoveUnusedTextures() -> None\nForgets the textures nothing uses, at the end of the frame"},
            C::def<"GetTextureForKey", [](TextureCache& c, std::string key) { return wrapTexture(c.getTextureForKey(key)); },
                   "getTextureForKey">({"key", "The loaded texture of the path, or None"}),
            C::def<"RemoveTextureForKey", [](TextureCache& c, std::string key) { c.removeTextureForKey(key); },
                   "removeTextureForKey">({"key", "Forgets the texture of the path, as it was given: a file written again then shows its new "
                                    "picture the next time it is loaded"}),
            C::def<"AddUserTexture", addUserTexture, "addUserTexture">(
                {"texture, key",
                 "Keeps a texture under the key; answers the texture kept there"}),
            C::def<"ReloadTextureForKey", [](TextureCache& c, std::string key) { c.reloadTextureForKey(key); }>(
                {"key",
                 "Reads the texture of the path again"}),
            C::def<"ReloadTextureForKeyAsync", [](TextureCache& c, std::string key) { c.reloadTextureForKey(key); }>(
                {"key",
                 "Reads the texture of the path again (at once on this platform)"}),
            C::def<"EnableTextureLru", [](TextureCache& c) { return TextureCacheLru::enableTextureLru(c); }>(
                {nullptr,
                 "Starts dropping the least recently used textures past the size limit; whether it started"}),
            C::def<"IsEnableTextureLru",
                   [](TextureCache&) { return Py_NewRef(TextureCacheLru::isEnableTextureLru() ? Py_True : Py_False); },
                   "isEnableTextureLru">({nullptr, "Whether least recently used textures are dropped"}),
            C::def<"SetTextureLruMaxSize",
                   [](TextureCache&, unsigned bytes) { TextureCacheLru::setTextureLruMaxSize(bytes); }>(
                       {"bytes",
                        "Sets the size limit of kept textures, in bytes"}),
            C::def<"GetTextureLruMaxSize", [](TextureCache&) { return TextureCacheLru::getTextureLruMaxSize(); }>(
                {nullptr,
                 "The size limit of kept textures, in bytes"}),
        },
        {baseSet()});
    // The type gets emptyInit, so constructing it is not the way to the cache; scripts go through
    // GetInstance.
    defineType(CTextureCacheType, "CTextureCache", table, emptyInit, false, true,
               "CTextureCache.GetInstance()\nThe one cache of the textures loaded from image files");
}

}  // namespace engine::bindings
