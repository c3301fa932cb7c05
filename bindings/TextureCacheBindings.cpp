#include "bindings/TextureCacheBindings.h"

#include "bindings/HeldTarget.h"
#include "bindings/SpriteBindings.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/renderer/TextureCache.h"
#include "files/FileUtils.h"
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
    Texture2D* texture = withPixelFormat(pixelFormat, [&] {
        if (cache.isAsyncEnabled()) return cache.addImageAsyncTextureSync(path, lowRes != 0, nullptr);
        return cache.addImageEX(path, Texture2D::getDefaultAlphaPixelFormat(), false, lowRes != 0, false);
    });
    return wrapTexture(texture);
}

// The completion: callback(texture or None, param) on the game thread; a bound method is held
// weakly and looked up by name at the call.
class TextureCallback {
public:
    TextureCallback(PyObject* callback, int param) : target_(callback), param_(param) {}
    void operator()(Texture2D* texture) const {
        PyGILState_STATE state = PyGILState_Ensure();
        if (PyRef function = target_.callable()) {
            const bool loaded = texture && texture->getResState() != 3;
            PyRef wrapper = PyRef::steal(loaded ? wrapTexture(texture) : Py_NewRef(Py_None));
            PyRef result = PyRef::steal(PyObject_CallFunction(function.get(), "(Oi)", wrapper.get(), param_));
            Debug::printPythonError();
        }
        PyGILState_Release(state);
    }

private:
    HeldTarget target_;
    int param_;
};

PyObject* addImageAsync(TextureCache& cache, PyObject* args, PyObject* kwargs) {
    const char* path = nullptr;
    PyObject* callback = nullptr;
    int param = 0, pixelFormat = -1;
    unsigned char lowRes = 0;
    if (!parseArgs(args, kwargs, "sOi|iB", {"", "", "", "pixelFormat", "lowRes"}, &path, &callback, &param, &pixelFormat,
                   &lowRes)) {
        return nullptr;
    }
    if (FileUtils::getInstance()->fullPathForFilename(path).empty()) {
        logError("ERROR_RES [%s][Loading] addImageAsync py texture file not exist!", path);
        Py_RETURN_NONE;
    }
    auto call = std::make_shared<TextureCallback>(callback, param);
    withPixelFormat(pixelFormat, [&] {
        return cache.addImageAsyncTextureSync(path, lowRes != 0, [call](Texture2D* texture) { (*call)(texture); });
    });
    Py_RETURN_NONE;
}

PyObject* removeUnused(PyObject*, PyObject*) {
    Director::getInstance()->requestRemoveUnused(2);
    Py_RETURN_NONE;
}

PyObject* addUserTexture(TextureCache& cache, Texture2D* texture, std::string key) {
    return wrapTexture(cache.addUserTexture(texture, key));
}

// The byte-limited list of unused textures is the cache's own and cannot be switched on from
// scripts in this build: it reports "not switched on".
int enableLru(TextureCache& cache) { return cache.getTextureCount() > 0 ? -1 : 0; }

}  // namespace

void defineTextureCacheType() {
    PyMethodDef* table = buildTable(
        {
            C::statik<"GetInstance", getInstance>(),
            C::raw<"AddImage", addImage, "addImage">(),
            C::raw<"AddImageAsync", addImageAsync, "addImageAsync">(),
            {"RemoveUnusedTextures", removeUnused, METH_NOARGS, ""},
            C::def<"GetTextureForKey", [](TextureCache& c, std::string key) { return wrapTexture(c.getTextureForKey(key)); },
                   "getTextureForKey">(),
            C::def<"RemoveTextureForKey", [](TextureCache& c, std::string key) { c.removeTextureForKey(key); },
                   "removeTextureForKey">(),
            C::def<"AddUserTexture", addUserTexture, "addUserTexture">(),
            C::def<"ReloadTextureForKey", [](TextureCache& c, std::string key) { c.reloadTextureForKey(key); }>(),
            C::def<"ReloadTextureForKeyAsync", [](TextureCache& c, std::string key) { c.reloadTextureForKey(key); }>(),
            C::def<"EnableTextureLru", enableLru>(),
            C::def<"IsEnableTextureLru", [](TextureCache&) { return Py_NewRef(Py_False); }, "isEnableTextureLru">(),
            C::def<"SetTextureLruMaxSize", [](TextureCache&, unsigned) {}>(),
            C::def<"GetTextureLruMaxSize", [](TextureCache&) { return 104857600u; }>(),
        },
        {baseSet()});
    defineType(CTextureCacheType, "CTextureCache", table, emptyInit, false);
}

}  // namespace engine::bindings
