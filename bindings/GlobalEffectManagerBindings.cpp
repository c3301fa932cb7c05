/*
 * Gives scripts the scene-wide shadow, fog, stencil and full-screen effect settings through one
 * class, CGlobalEffectManager. Two engine objects stand behind it: shadow, fog, depth-of-field and
 * stencil parameters go to the GlobalEffectManager instance, while switching an effect on or off
 * goes to static functions of PostProcessManager. The functions here parse the script's arguments,
 * fill in defaults, and convert colours, flags and camera masks to what the engine takes. Setting
 * parameters and enabling an effect are separate calls, so SetFogParams alone does not add the fog
 * pass.
 */
#include "bindings/GlobalEffectManagerBindings.h"

#include "bindings/CountArgument.h"
#include "engine/renderer/ShaderState.h"
#include "spritex/GlobalEffectManager.h"
#include "spritex/PostProcessManager.h"

namespace engine::bindings {
namespace {

// Blank until defineGlobalEffectManagerType fills it in; getInstance wraps the manager under this
// type, so the definition has to come first.
PyTypeObject g_globalEffectManager = blankTypeObject("CGlobalEffectManager", 0);

using G = Methods<GlobalEffectManager, "GlobalEffectManager">;

// Wraps the engine's own instance instead of creating one, so settings made through any wrapper
// reach the same manager. The type and the arguments are ignored.
PyObject* getInstance(PyTypeObject*, PyObject*, PyObject*) {
    return toPython(found(GlobalEffectManager::getInstance(), &g_globalEffectManager));
}

// The three colour parts are positional-only and required; alpha may be left out or named, and
// then stays 255, which is fully opaque. Each part is divided by 255, so 51 reaches the engine as
// 0.2. On a failed parse the nullptr tells Python that an exception is pending.
PyObject* setShadowColor(GlobalEffectManager& m, PyObject* args, PyObject* kwargs) {
    unsigned char r = 0, g = 0, b = 0, a = 255;
    if (!parseArgs(args, kwargs, "BBB|B:SetShadowColor", {"", "", "", "alpha"}, &r, &g, &b, &a)) return nullptr;
    m.setShadowColor(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
    Py_RETURN_NONE;
}

// Only the colour is required. Every call passes all seven values on, so an argument left out goes
// back to its default here instead of keeping what an earlier call set: SetFogParams(255, 0, 0)
// after a call with density=0.1 sets the density to 0.03 again. These defaults are also written
// out in the method's help text, so change both together.
PyObject* setFogParams(GlobalEffectManager& m, PyObject* args, PyObject* kwargs) {
    unsigned char r = 0, g = 0, b = 0;
    int equation = 0;
    float start = 1000.0f, end = 4000.0f, density = 0.03f;
    if (!parseArgs(args, kwargs, "BBB|ifff:SetFogParams", {"", "", "", "equation", "fogStart", "fogEnd", "density"}, &r,
                   &g, &b, &equation, &start, &end, &density))
        return nullptr;
    // Only the colour is scaled to 0 to 1; equation, distances and density go through as the
    // script gave them.
    m.setFogParams(r / 255.0f, g / 255.0f, b / 255.0f, equation, start, end, density);
    Py_RETURN_NONE;
}

// The reference goes on at its full width, while methodType is cut to its low eight bits, so 256
// would arrive as 0.
PyObject* enableStencilBuffer(GlobalEffectManager& m, PyObject* args, PyObject* kwargs) {
    unsigned int reference = 0, methodType = 0;
    if (!parseArgs(args, kwargs, "I|I:EnableStencilBuffer", {"", "methodType"}, &reference, &methodType)) return nullptr;
    m.enableStencilBuffer(reference, static_cast<std::uint8_t>(methodType));
    Py_RETURN_NONE;
}

// The effect switches: the wrapper's object only decides whether the call is allowed.
PyObject* enableFog(GlobalEffectManager&, PyObject* args, PyObject* kwargs) {
    // The default mask 1 has only bit 0 set, which is the camera of flag 0. The cast below keeps
    // the low sixteen bits: flags 0 to 15 can be chosen, -1 becomes 65535 and takes them all, and
    // 65536 becomes 0 and takes none.
    int mask = 1;
    if (!parseArgs(args, kwargs, "|i:EnableFogEffect", {"cameraMask"}, &mask)) return nullptr;
    PostProcessManager::enableFogEffect(static_cast<std::uint16_t>(mask));
    Py_RETURN_NONE;
}

// The bloom draws at 1 / (downScale x 2 + 2) of the screen: past this the divisor is beyond the
// largest texture side (16384) and leaves no pixel, and a wrapped -1 made it 0.
constexpr long kMaxBloomDownScale = 8191;

// Parses in two steps: the three floats are converted by the parser, but downScale is taken as a
// plain object and checked by countArgument against the limit above. The order within the
// condition matters, as downScaleArgument is filled only by a parse that succeeded. With the
// divisor downScale x 2 + 2, a downScale of 0 draws the glow at half size, 1 at a quarter, and
// 8191 gives the divisor 16384.
PyObject* enableBloom(GlobalEffectManager&, PyObject* args, PyObject* kwargs) {
    float radius = 10.0f, sigma = 3.5f, amount = 0.5f;
    // Stays null when the script leaves downScale out; the range check is then skipped and
    // downScale keeps its 0.
    PyObject* downScaleArgument = nullptr;
    unsigned downScale = 0;
    if (!parseArgs(args, kwargs, "|fffO:EnableBloomEffect", {"radius", "sigma", "amount", "downScale"}, &radius, &sigma,
                   &amount, &downScaleArgument) ||
        (downScaleArgument && !countArgument(downScaleArgument, "downScale", kMaxBloomDownScale, downScale)))
        return nullptr;
    // Takes no camera mask, unlike the fog, depth-of-field, radial blur, FXAA and custom switches.
    PostProcessManager::enableBloomEffect(radius, sigma, amount, downScale);
    Py_RETURN_NONE;
}

// The scheme is passed on as a number, while depthTest is read as a byte and turned into a bool,
// so any nonzero byte switches it on.
PyObject* enableRefract(GlobalEffectManager&, PyObject* args, PyObject* kwargs) {
    float offset = 1.0f;
    unsigned char scheme = 0, depthTest = 0;
    if (!parseArgs(args, kwargs, "|fBB:EnableRefractEffect", {"offset", "scheme", "depthTest"}, &offset, &scheme,
                   &depthTest))
        return nullptr;
    PostProcessManager::enableRefractEffect(offset, scheme, depthTest != 0);
    Py_RETURN_NONE;
}

// The far blur is on and the near blur off unless the script says otherwise. The distances and
// radii are not arguments here; they come from SetDofFarParams and SetDofNearParams, which are set
// on the manager and not on the effect.
PyObject* enableDof(GlobalEffectManager&, PyObject* args, PyObject* kwargs) {
    int mask = 1;
    unsigned char farBlur = 1, nearBlur = 0, quality = 0;
    if (!parseArgs(args, kwargs, "|iBBB:EnableDofEffect", {"cameraMask", "enableFarBlur", "enableNearBlur", "quality"},
                   &mask, &farBlur, &nearBlur, &quality))
        return nullptr;
    PostProcessManager::enableDofEffect(static_cast<std::uint16_t>(mask), farBlur != 0, nearBlur != 0, quality);
    Py_RETURN_NONE;
}

// The mask is read as unsigned and then cut to sixteen bits, as for the fog. The centre is given
// as a fraction of the picture, so the default 0.5, 0.5 is its middle whatever the camera's size.
PyObject* enableRadialBlur(GlobalEffectManager&, PyObject* args, PyObject* kwargs) {
    unsigned int mask = 1;
    float sampleDist = 2.0f, sampleStrength = 20.0f, centerX = 0.5f, centerY = 0.5f;
    if (!parseArgs(args, kwargs, "|Iffff:EnableRadialBlurEffect",
                   {"cameraMask", "sampleDist", "sampleStrength", "centerX", "centerY"}, &mask, &sampleDist,
                   &sampleStrength, &centerX, &centerY))
        return nullptr;
    PostProcessManager::enableRadialBlurEffect(static_cast<std::uint16_t>(mask), sampleDist, sampleStrength, centerX,
                                               centerY);
    Py_RETURN_NONE;
}

// Has a switch of its own on PostProcessManager, matched by disableFxaa instead of one of the
// numbered slots.
PyObject* enableFxaa(GlobalEffectManager&, PyObject* args, PyObject* kwargs) {
    unsigned int mask = 1;
    if (!parseArgs(args, kwargs, "|I:EnableFxaaEffect", {"cameraMask"}, &mask)) return nullptr;
    PostProcessManager::enableFxaaEffect(static_cast<std::uint16_t>(mask));
    Py_RETURN_NONE;
}

// The name is the key for this pass: DisableCustomEffect takes the same one to stop it. Name and
// state are positional-only, and cameraMask may be named. The name's characters belong to the
// Python string, which is held only for the length of the call.
PyObject* enableCustom(GlobalEffectManager&, PyObject* args, PyObject* kwargs) {
    const char* name = nullptr;
    PyObject* state = nullptr;
    unsigned int mask = 1;
    if (!parseArgs(args, kwargs, "sO|I:EnableCustomEffect", {"", "", "cameraMask"}, &name, &state, &mask))
        return nullptr;
    // An object with no ShaderState behind it adds no pass, and the script still gets None back,
    // so a wrong second argument shows only by the missing effect.
    if (auto* shaderState = engineObject<ShaderState>(state))
        PostProcessManager::enableCustomEffect(name, shaderState, static_cast<std::uint16_t>(mask));
    Py_RETURN_NONE;
}

// Finds the pass by name, so no shader state is needed. With clean left out the pass is stopped
// but not released.
PyObject* disableCustom(GlobalEffectManager&, PyObject* args, PyObject* kwargs) {
    const char* name = nullptr;
    unsigned char clean = 0;
    if (!parseArgs(args, kwargs, "s|B:DisableCustomEffect", {"", "clean"}, &name, &clean)) return nullptr;
    PostProcessManager::disableCustomEffect(name, clean != 0);
    Py_RETURN_NONE;
}

// Shared by the switches that take nothing but clean. The caller's variable is left as it was when
// the argument is missing, so callers have to set it to 0 beforehand. The format has no ":name"
// ending because several script methods use it.
bool parseClean(PyObject* args, PyObject* kwargs, unsigned char& clean) {
    return parseArgs(args, kwargs, "|B", {"clean"}, &clean);
}

// One function per effect slot, with the number fixed at compile time because the method table
// needs a separate function for each script name. The table below ties the slots to their effects:
// 0 bloom, 1 fog, 2 depth of field, 3 radial blur, 4 refraction. The numbers have to agree with
// those PostProcessManager::disableEffect uses; a mismatch would still compile and would stop
// another effect.
template <int Slot>
PyObject* disableSlot(GlobalEffectManager&, PyObject* args, PyObject* kwargs) {
    unsigned char clean = 0;
    if (!parseClean(args, kwargs, clean)) return nullptr;
    PostProcessManager::disableEffect(Slot, clean != 0);
    Py_RETURN_NONE;
}

// The same steps as disableSlot, but through the effect's own function, as FXAA is not switched
// off by a slot number.
PyObject* disableFxaa(GlobalEffectManager&, PyObject* args, PyObject* kwargs) {
    unsigned char clean = 0;
    if (!parseClean(args, kwargs, clean)) return nullptr;
    PostProcessManager::disableFxaaEffect(clean != 0);
    Py_RETURN_NONE;
}

}  // namespace

// Builds the method table and then the type from it. Setters with a fixed list of plain arguments
// are lambdas whose parameter types decide the conversion; methods with optional or named
// arguments use the parsing functions above. Those carry a hand-written signature in their help
// text, which has to follow any change to names or defaults.
void defineGlobalEffectManagerType() {
    PyMethodDef* table = buildTable(
        {
            G::statik<"GetInstance", getInstance>({"-> CGlobalEffectManager", "The scene-wide effect settings"}),
            G::def<"SetShadowTextureSize", [](GlobalEffectManager& m, float w, float h) { m.setShadowTextureSize(w, h); }>(
                {"width, height", "Sets the size of the shadow maps"}),
            G::raw<"SetShadowColor", setShadowColor>(
                {"r: int, g: int, b: int, alpha: int = 255 -> None", "Sets the shadow colour (0 to 255)"}),
            G::def<"SetShadowTargetCameraFlag",
                   [](GlobalEffectManager& m, unsigned char flag) { m.setShadowTargetCameraFlag(flag); }>(
                       {"flag", "Draws shadows for the camera with that camera flag (bit index)"}),
            G::def<"SetShadowFadeFactor", [](GlobalEffectManager& m, float f) { m.setShadowFadeFactor(f); }>(
                {"factor", "Sets how fast shadows fade with distance"}),
            G::def<"SetShadowGroundHeight", [](GlobalEffectManager& m, float h) { m.setShadowGroundHeight(h); }>(
                {"height", "Sets the height of the ground ground shadows fall on"}),
            G::def<"SetShadowGroundDir",
                   [](GlobalEffectManager& m, float x, float y, float z) { m.setShadowGroundDir(x, y, z); }>(
                       {"x, y, z", "Sets the ground's up direction (its largest component picks the axis)"}),
            G::def<"SetShadowMinimunDrawDistance",
                   [](GlobalEffectManager& m, float d) { m.setShadowMinimumDrawDistance(d); }>(
                       {"distance", "Sets how far shadows are drawn (512 at least)"}),
            G::def<"SetShadowType", [](GlobalEffectManager& m, unsigned char type) { m.setShadowType(type); }>(
                {"type", "Sets how shadows are made (0 and 1: shadow maps, 2: ground shadows)"}),
            G::raw<"SetFogParams", setFogParams>(
                {"r: int, g: int, b: int, equation: int = 0, fogStart: float = 1000, fogEnd: float = 4000, density: "
                 "float = 0.03 -> None",
                 "Sets the fog colour (0 to 255) and how it thickens (equation 0 linear from fogStart to fogEnd, 1 "
                 "exponential, 2 squared exponential), for EnableFogEffect and meshes' EnableFog. Distances are "
                 "in points from the camera: the window's default camera is orthographic, on the 2D plane "
                 "looking down -z, so a mesh at z -400 is 400 away and its far plane 1024"}),
            G::def<"SetDofFarParams",
                   [](GlobalEffectManager& m, float b, float r, float radius) { m.setDofFarParams(b, r, radius); }>(
                       {"begin, range, radius",
                        "Sets the far blur of the depth of field: none nearer than begin points from the camera, "
                        "growing over range points, whole from begin + range on (500, 300, 0.1 until set); the blur "
                        "reaches radius * radius / 2 of the picture's width sideways and of its height up and down, so "
                        "from about 1.42 on no tap lands in the picture and nothing is blurred"}),
            G::def<"SetDofNearParams",
                   [](GlobalEffectManager& m, float b, float r, float radius) { m.setDofNearParams(b, r, radius); }>(
                       {"begin, range, radius",
                        "Sets the near blur of the depth of field (with EnableDofEffect's enableNearBlur): whole up "
                        "to begin - range points from the camera, none from begin on (300, 100, 0.2 until set); the "
                        "radius as SetDofFarParams'"}),
            G::raw<"EnableStencilBuffer", enableStencilBuffer>(
                {"reference: int, methodType: int = 0 -> None",
                 "Lets 3D passes draw through the stencil reference (methodType 1 keeps the content)"}),
            G::def<"DisableStencilBuffer",
                   [](GlobalEffectManager& m, unsigned reference) { m.disableStencilBuffer(reference); }>(
                       {"reference", "Stops drawing through the stencil reference"}),
            G::raw<"EnableFogEffect", enableFog>(
                {"cameraMask: int = 1 -> None",
                 "Adds fog over the picture of each camera whose flag bit the mask holds (bit 1 << flag: 1 the "
                 "default camera's, of flag 0; 2 a camera of SetCameraFlag(1); 6 those of flags 1 and 2), by the "
                 "depth of each pixel: 2D nodes write no depth, so what only they cover is as far as the camera's "
                 "far plane. Each picture is fogged at its camera's size and place (its viewport, its frame "
                 "buffer), and where the camera drew nothing what the cameras before it drew stays"}),
            G::raw<"DisableFogEffect", disableSlot<1>>(
                {"clean: bool = False -> None", "Stops the fog (clean also releases it)"}),
            G::raw<"EnableDofEffect", enableDof>(
                {"cameraMask: int = 1, enableFarBlur: bool = True, enableNearBlur: bool = False, quality: int = 0 -> "
                 "None",
                 "Adds depth-of-field blur to the picture of each camera whose flag bit the mask holds (bit 1 << "
                 "flag, as EnableFogEffect), at its size and place"}),
            G::raw<"DisableDofEffect", disableSlot<2>>(
                {"clean: bool = False -> None", "Stops the depth-of-field blur (clean also releases it)"}),
            G::raw<"EnableBloomEffect", enableBloom>(
                {"radius: float = 10, sigma: float = 3.5, amount: float = 0.5, downScale: int = 0 -> None",
                 "Adds a glow around the meshes marked for bloom (CSprite3D.EnableBloom) in the picture of every "
                 "camera that draws them, whatever its flag (bloom has no camera mask), each at its camera's size "
                 "and place; the glow is drawn at 1 / (downScale x 2 + 2) of the window (downScale 0 to 8191)"}),
            G::raw<"DisableBloomEffect", disableSlot<0>>(
                {"clean: bool = False -> None", "Stops the glow (clean also releases it)"}),
            G::raw<"EnableRefractEffect", enableRefract>(
                {"offset: float = 1, scheme: int = 0, depthTest: bool = False -> None",
                 "Adds refraction (heat haze) where refracting nodes are drawn, in the picture of every camera "
                 "that draws them (no camera mask)"}),
            G::raw<"DisableRefractEffect", disableSlot<4>>(
                {"clean: bool = False -> None", "Stops the refraction (clean also releases it)"}),
            G::raw<"EnableRadialBlurEffect", enableRadialBlur>(
                {"cameraMask: int = 1, sampleDist: float = 2, sampleStrength: float = 20, centerX: float = 0.5, "
                 "centerY: float = 0.5 -> None",
                 "Blurs outwards from a centre (0 to 1 of the picture) the picture of each camera whose flag bit "
                 "the mask holds (bit 1 << flag, as EnableFogEffect)"}),
            G::raw<"DisableRadialBlurEffect", disableSlot<3>>(
                {"clean: bool = False -> None", "Stops the radial blur (clean also releases it)"}),
            G::raw<"EnableFxaaEffect", enableFxaa>(
                {"cameraMask: int = 1 -> None",
                 "Smooths jagged edges (FXAA) in the picture of each camera whose flag bit the mask holds (bit 1 "
                 "<< flag, as EnableFogEffect)"}),
            G::raw<"DisableFxaaEffect", disableFxaa>(
                {"clean: bool = False -> None", "Stops the edge smoothing (clean also releases it)"}),
            G::raw<"EnableCustomEffect", enableCustom>(
                {"name: str, state: CShaderState, cameraMask: int = 1 -> None",
                 "Adds a pass drawn with a shader state, under a name, over the picture of each camera whose flag "
                 "bit the mask holds (bit 1 << flag, as EnableFogEffect): the shader reads the camera's picture "
                 "(CC_Texture0 at a_texCoord, 0 to 1 over it) and what it writes is laid over the camera's target "
                 "at the camera's viewport by its alpha, its colours taken as multiplied by it already"}),
            G::raw<"DisableCustomEffect", disableCustom>(
                {"name: str, clean: bool = False -> None",
                 "Stops the named custom pass (clean also releases it)"}),
        },
        {baseSet()});
    // Uses emptyInit where the frame buffer and view types name a factory: scripts are meant to
    // get the one manager from GetInstance, not to construct their own.
    defineType(g_globalEffectManager, "CGlobalEffectManager", table, emptyInit, false, true,
               "CGlobalEffectManager.GetInstance()\n"
               "The scene-wide shadow, fog, stencil and full-screen effect settings");
}

}  // namespace engine::bindings
