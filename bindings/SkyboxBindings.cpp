/*
 * Gives scripts two kinds of sky: a cube of six images, and one drawn from colours and a sun. An
 * image sky gets its pictures in its constructor or stays bare until InitWithTextureCube runs. The
 * procedural sky works in two steps: setters store parameters in the object, and InitSky draws
 * from them. Both types add the general node methods to their own and are registered as extend
 * object types once they are defined.
 */
#include "bindings/SkyboxBindings.h"

#include "bindings/NodeBindings.h"
#include "bindings/SpriteBindings.h"
#include "bindings/TextureCubeBindings.h"
#include "engine/3d/Skybox.h"
#include "script/ExtendObjectTypes.h"

namespace engine::bindings {

namespace {

// Both type objects are local to this source file, so other code can't name them; the registration
// in defineSkyboxTypes is what makes them known.
PyTypeObject g_skybox = blankTypeObject("CSkybox", 0);
PyTypeObject g_proceduralSkybox = blankTypeObject("CProceduralSkybox", 0);

using S = Methods<Skybox, "Skybox">;
using P = Methods<ProceduralSkybox, "ProceduralSkybox">;

// Six paths make the sky of their cube; none, a bare sky that InitWithTextureCube completes.
Skybox* createSkybox(PyObject* args, PyObject* kwargs) {
    const char* paths[6] = {"", "", "", "", "", ""};
    int pixelFormat = -1;
    if (!parseArgs(args, kwargs, "|ssssssi",
                   {"leftTexPath", "rightTexPath", "topTexPath", "bottomTexPath", "frontTexPath", "backTexPath",
                    "pixelFormat"},
                   &paths[0], &paths[1], &paths[2], &paths[3], &paths[4], &paths[5], &pixelFormat)) {
        reportParseFailure("Skybox");
        return nullptr;
    }
    // The left path alone decides: when it is empty, the other five and the pixel format are not
    // looked at. The bare sky is not initialised here, since initWithTextureCube calls init
    // itself.
    if (!*paths[0]) {
        auto* bare = new Skybox();
        bare->autorelease();
        return bare;
    }
    // The default format is shared state, so it is saved, changed for this one load and put back;
    // otherwise later textures would take this sky's format. Only a negative value means no
    // request, so 0 is set like any other format.
    const int formerFormat = Texture2D::getDefaultAlphaPixelFormat();
    if (pixelFormat >= 0) Texture2D::setDefaultAlphaPixelFormat(pixelFormat);
    Skybox* sky = Skybox::create({paths[0], paths[1], paths[2], paths[3], paths[4], paths[5]});
    // Runs before the result is looked at, so a load that gave null doesn't leave the format
    // changed.
    if (pixelFormat >= 0) Texture2D::setDefaultAlphaPixelFormat(formerFormat);
    return sky;
}

// The parameters are there to fit initWith; what the script passes is not read.
ProceduralSkybox* createProcedural(PyObject*, PyObject*) { return ProceduralSkybox::create(); }

PyObject* initWithTextureCube(Skybox& sky, PyObject* args, PyObject* kwargs) {
    PyObject* object = nullptr;
    unsigned char depthTest = 0;
    if (!parseArgs(args, kwargs, "O|B:InitWithTextureCube", {"", "depthTest"}, &object, &depthTest)) return nullptr;
    TextureCube* cube = object == Py_None ? nullptr : engineObject<TextureCube>(object);
    // The cube is tested first, so a wrong argument returns False and leaves the sky as it was.
    // init comes before the texture and depth test are set, and a failed init skips both.
    if (!cube || !sky.init()) Py_RETURN_FALSE;
    sky.setTexture(cube);
    sky.setDepthTest(depthTest != 0);
    Py_RETURN_TRUE;
}

PyObject* genRadianceMap(Skybox& sky, PyObject* args, PyObject* kwargs) {
    RadianceMapArgs a;
    // The bar at the start of the format makes all three arguments optional; those left out keep
    // the values that RadianceMapArgs starts with.
    if (!parseRadianceMapArgs(args, kwargs, "|iiB:GenRadianceMap", a)) return nullptr;
    // A map that could not be made is reported as False and not as an exception.
    return PyBool_FromLong(sky.genRadianceMap(a.size, a.levels, a.roughness));
}

PyObject* initSky(ProceduralSkybox& sky, PyObject* args, PyObject* kwargs) {
    int size = 512, levels = 5, mode = 1;
    unsigned char roughness = 1;
    if (!parseArgs(args, kwargs, "|iiBi:InitSky", {"texSize", "mipmapNum", "rougnessEnv", "mode"}, &size, &levels,
                   &roughness, &mode))
        return nullptr;
    // Colours and sun come from what the setters stored before, so a colour set after this call
    // shows only after another InitSky.
    return PyBool_FromLong(sky.initSky(size, levels, roughness != 0));
}

PyObject* proceduralRadianceMap(ProceduralSkybox& sky, PyObject* args, PyObject* kwargs) {
    int mode = 0;
    if (!parseArgs(args, kwargs, "|i:GetRadianceMap", {"mode"}, &mode)) return nullptr;
    // A sky that has no map yet gives None, not an exception.
    return wrapTexture(sky.getRadianceMap());
}

// The colour setters of the procedural sky: they store for the next InitSky.
template <Color4B ProceduralSkyParams::*Field>
void setColour(ProceduralSkybox& sky, unsigned char r, unsigned char g, unsigned char b, unsigned char a) {
    // Field is a pointer to member fixed at compile time, so one template serves five colours:
    // setColour<&ProceduralSkyParams::sun> writes the sun field of params(). Each channel is a
    // byte, 0 to 255.
    sky.params().*Field = Color4B(r, g, b, a);
}

}  // namespace

void defineSkyboxTypes() {
    PyMethodDef* skyMethods = buildTable(
        {
            S::raw<"InitWithTextureCube", initWithTextureCube>(
                {"cube: CTextureCube, depthTest: bool = False -> bool",
                 "Shows a cube texture as the sky; whether it worked"}),
            S::raw<"GenRadianceMap", genRadianceMap>(
                {"texSize: int = 512, mipmapNum: int = 5, rougnessEnv: bool = True -> bool",
                 "Makes the blurred light map of the sky that lights materials"}),
            S::def<"GetRadianceMap", [](Skybox& sky) { return wrapTexture(sky.getRadianceMap()); }>(
                {nullptr,
                 "The sky's light map texture, or None"}),
            S::def<"SetRenderMode", [](Skybox& sky, unsigned char mode) { sky.setRenderMode(mode); }>(
                {"mode",
                 "Sets how the sky is drawn (a mode number)"}),
        },
        {nodeSet()});
    defineType(g_skybox, "CSkybox", skyMethods, initWith<createSkybox>, false, false,
               "CSkybox(leftTexPath: str = '', rightTexPath: str = '', topTexPath: str = '', bottomTexPath: str "
               "= '', frontTexPath: str = '', backTexPath: str = '', pixelFormat: int = -1)\nA cube of six "
               "images drawn behind everything else its camera draws (its global Z starts at -10000), or empty "
               "until InitWithTextureCube");
    // Follows defineType, so the type is already filled in when it is registered.
    Python::registerExtendObjectType(&g_skybox);

    // This table builds on nodeSet and not on the methods of CSkybox, so InitWithTextureCube,
    // GenRadianceMap and SetRenderMode are absent here, and GetRadianceMap is defined again for
    // this type.
    PyMethodDef* proceduralMethods = buildTable(
        {
            P::raw<"InitSky", initSky>(
                {"texSize: int = 512, mipmapNum: int = 5, rougnessEnv: bool = True, mode: int = 1 -> bool",
                 "Draws the sky from the colours and sun set before, with its light map"}),
            P::def<"SetSkyTopColor", setColour<&ProceduralSkyParams::skyTop>>(
                {"r, g, b, a",
                 "Sets the colour at the top of the sky (used by the next InitSky)"}),
            P::def<"SetSkyHorizonColor", setColour<&ProceduralSkyParams::skyHorizon>>(
                {"r, g, b, a",
                 "Sets the sky's colour at the horizon (used by the next InitSky)"}),
            P::def<"SetGroundBottomColor", setColour<&ProceduralSkyParams::groundBottom>>(
                {"r, g, b, a",
                 "Sets the ground's colour straight down (used by the next InitSky)"}),
            P::def<"SetGroundHorizonColor", setColour<&ProceduralSkyParams::groundHorizon>>(
                {"r, g, b, a",
                 "Sets the ground's colour at the horizon (used by the next InitSky)"}),
            P::def<"SetSunColor", setColour<&ProceduralSkyParams::sun>>(
                {"r, g, b, a",
                 "Sets the sun's colour (used by the next InitSky)"}),
            P::def<"SetSunParams", [](ProceduralSkybox& sky, float elevation, float azimuth, float sunSize,
                                      float haloSize) { sky.setSunParams(elevation, azimuth, sunSize, haloSize); }>(
                                          {"elevation, azimuth, sunSize, haloSize",
                                           "Places and sizes the sun and its halo, in degrees"}),
            P::raw<"GetRadianceMap", proceduralRadianceMap>(
                {"mode: int = 0 -> CTexture2D or None",
                 "The sky's light map texture, or None"}),
        },
        {nodeSet()});
    defineType(g_proceduralSkybox, "CProceduralSkybox", proceduralMethods, initWith<createProcedural>, false, false,
               "CProceduralSkybox()\nA sky drawn by a shader from the sun's direction and the sky's colours, "
               "behind everything else its camera draws (its global Z starts at -10000)");
    Python::registerExtendObjectType(&g_proceduralSkybox);
}

}  // namespace engine::bindings
