/*
 * Gives scripts a cube-map texture made from six image files, and a method that turns it into a
 * radiance map. Construction parses the paths, creates the engine cube and links it to the Python
 * wrapper; the method then works on that linked cube. The radiance-map parser takes its format
 * string and a struct of defaults from the caller, so other bindings can share it.
 */
#include "bindings/TextureCubeBindings.h"

#include "bindings/SpriteBindings.h"
#include "engine/renderer/TextureCube.h"

namespace engine::bindings {

PyTypeObject CTextureCubeType = blankTypeObject("CTextureCube", 0);

namespace {

using C = Methods<TextureCube, "TextureCube">;

// A parse failure fails __init__; a failed creation leaves the wrapper without engine object.
int initTextureCube(PyObject* self, PyObject* args, PyObject* kwargs) {
    Python::warnIfInitialised(self);
    const char* faces[6] = {};
    int pixelFormat = -1;
    if (!parseArgs(args, kwargs, "ssssss|i:CTextureCube", {"", "", "", "", "", "", "pixelFormat"}, &faces[0],
                   &faces[1], &faces[2], &faces[3], &faces[4], &faces[5], &pixelFormat))
        return -1;
    // create takes no format, so the request travels through Texture2D's shared default. The old
    // value goes back before the null check below; returning first would leave the changed default
    // for textures made later. A negative number, such as the default -1, changes nothing.
    const int formerFormat = Texture2D::getDefaultAlphaPixelFormat();
    if (pixelFormat >= 0) Texture2D::setDefaultAlphaPixelFormat(pixelFormat);
    TextureCube* cube = TextureCube::create({faces[0], faces[1], faces[2], faces[3], faces[4], faces[5]});
    if (pixelFormat >= 0) Texture2D::setDefaultAlphaPixelFormat(formerFormat);
    if (!cube) return 0;
    cube->lruRetain();
    Python::linkWrapper(reinterpret_cast<Python::PyRefObject*>(self), cube, false);
    return 0;
}

PyObject* genAndGetRadianceMap(TextureCube& cube, PyObject* args, PyObject* kwargs) {
    RadianceMapArgs a;
    if (!parseRadianceMapArgs(args, kwargs, "|iiB:GenAndGetRadianceMap", a)) return nullptr;
    return wrapTexture(cube.genDualParaboloid(a.size, a.levels, a.roughness));
}

}  // namespace

bool parseRadianceMapArgs(PyObject* args, PyObject* kwargs, const char* format, RadianceMapArgs& out) {
    // The byte format writes an unsigned char, so the flag passes through one: an omitted argument
    // keeps the struct's value, and 2 counts as true.
    unsigned char roughness = out.roughness ? 1 : 0;
    if (!parseArgs(args, kwargs, format, {"texSize", "mipmapNum", "rougnessEnv"}, &out.size, &out.levels, &roughness))
        return false;
    out.roughness = roughness != 0;
    return true;
}

void defineTextureCubeType() {
    PyMethodDef* methods = buildTable({C::raw<"GenAndGetRadianceMap", genAndGetRadianceMap>({"texSize: int = 512, mipmapNum: int = 5, rougnessEnv: bool = True -> CTexture2D or None", "Makes the blurred light map of the cube that lights materials (texSize x 2 texSize), and answers it; None, with "
                                                            "an error line, for a texSize below 1 or past half the largest texture side"})}, {baseSet()});
    defineType(CTextureCubeType, "CTextureCube", methods, initTextureCube, false, true,
               "CTextureCube(left: str, right: str, top: str, bottom: str, front: str, back: str, /, pixelFormat: int = -1)\nA cube map of six image files, for a skybox or "
               "reflections");
}

}  // namespace engine::bindings
