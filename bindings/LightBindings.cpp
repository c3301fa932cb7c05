/*
 * Gives scripts four light types to construct, along with the methods they call on them. A
 * constructor call parses its tuples into engine colours and vectors and hands them to the light's
 * create function, or ends in one shared failure path. The methods are written once against
 * BaseLight and instantiated under a per-type label, so the direction and range methods serve more
 * than one light. defineLightTypes is the entry point: for each type it gathers the type's own
 * methods, chains them to the common light set and the node set, and registers the finished type.
 */
#include "bindings/LightBindings.h"

#include <bit>
#include <utility>
#include <vector>

#include "bindings/NodeBindings.h"
#include "engine/3d/Light3D.h"
#include "script/ExtendObjectTypes.h"

namespace engine::bindings {

namespace {

// These four objects have static storage because their addresses are handed out and kept beyond
// the call. They start blank, and defineLight fills them in, so none is usable before
// defineLightTypes has run.
PyTypeObject g_ambient = blankTypeObject("CAmbientLight", 0);
PyTypeObject g_direction = blankTypeObject("CDirectionLight", 0);
PyTypeObject g_point = blankTypeObject("CPointLight", 0);
PyTypeObject g_spot = blankTypeObject("CSpotLight", 0);

using B = Methods<BaseLight, "BaseLight">;
using D = Methods<BaseLight, "DirectionLight">;
using P = Methods<BaseLight, "PointLight">;
using S = Methods<BaseLight, "SpotLight">;

// Used by the spot's angle setters: 45 degrees become 45 x 0.017453292 = 0.7854 radians.
constexpr float kRadiansPerDegree = 0.017453292f;

// Nested arguments must be tuples (a list is refused).
bool parseColour(PyObject* tuple, Color3B& c) {
    // The tuple test must come first, since PyArg_ParseTuple accepts nothing but a tuple as its
    // source. When that test fails, no Python exception is set, and failed() supplies one. The B
    // format keeps the low eight bits without a range check, so a component of 300 arrives as 44.
    return PyTuple_Check(tuple) && PyArg_ParseTuple(tuple, "BBB", &c.r, &c.g, &c.b);
}

// Exactly three numbers are needed, and integers pass as floats. The length is not looked at, so
// (0, 0, -5) is handed on as it stands.
bool parseDirection(PyObject* tuple, Vec3& d) {
    return PyTuple_Check(tuple) && PyArg_ParseTuple(tuple, "fff", &d.x, &d.y, &d.z);
}

// The common end of a constructor whose arguments do not parse. The template parameter serves the
// return type alone, so each create function can return the call directly.
template <class T>
T* failed(const char* label) {
    // A failed PyArg_ParseTuple has already set a precise message, which is kept. The general one
    // is for a nested argument that was no tuple and was turned down without an exception.
    if (!PyErr_Occurred()) PyErr_SetString(PyExc_TypeError, "a tuple is required");
    reportParseFailure(label);
    return nullptr;
}

AmbientLight* createAmbient(PyObject* args, PyObject*) {
    PyObject* colour = nullptr;
    Color3B c;
    // The order of the two tests matters: colour is null until the outer parse succeeds, and ||
    // stops before parseColour could see it. The O format lends its reference, so nothing is
    // released here.
    if (!PyArg_ParseTuple(args, "O", &colour) || !parseColour(colour, c)) return failed<AmbientLight>("CAmbientLight");
    return AmbientLight::create(c);
}

DirectionLight* createDirection(PyObject* args, PyObject*) {
    PyObject *direction = nullptr, *colour = nullptr;
    Vec3 d;
    Color3B c;
    // Both nested tuples are read before anything is created, so a bad colour after a good
    // direction leaves no half-made light behind.
    if (!PyArg_ParseTuple(args, "OO", &direction, &colour) || !parseDirection(direction, d) || !parseColour(colour, c))
        return failed<DirectionLight>("CDirectionLight");
    return DirectionLight::create(d, c);
}

PointLight* createPoint(PyObject* args, PyObject*) {
    PyObject* colour = nullptr;
    Color3B c;
    float range = 0;
    if (!PyArg_ParseTuple(args, "Of", &colour, &range) || !parseColour(colour, c))
        return failed<PointLight>("CPointLight");
    // Scripts give no position: the light starts at (0, 0, 0) and is moved through the node
    // methods its type also has.
    return PointLight::create({0, 0, 0}, c, range);
}

// Angles in radians, as given.
SpotLight* createSpot(PyObject* args, PyObject*) {
    PyObject *direction = nullptr, *colour = nullptr;
    Vec3 d;
    Color3B c;
    float inner = 0, outer = 0, range = 0;
    // The script's order is direction, colour, inner, outer, range, while create takes the
    // position second. Keep the two lists apart when changing either.
    if (!PyArg_ParseTuple(args, "OOfff", &direction, &colour, &inner, &outer, &range) ||
        !parseDirection(direction, d) || !parseColour(colour, c))
        return failed<SpotLight>("CSpotLight");
    return SpotLight::create(d, {0, 0, 0}, c, inner, outer, range);
}

// Scripts name one bit of the flag; the answer is the lowest of bits 0-15, 16 when none.
int lowestFlagBit(BaseLight& light) { return std::countr_zero(std::uint16_t(light.getLightFlag())); }

// Builds the table on the first call and answers the same pointer afterwards, so the four light
// types chain to one shared set. In SetLightFlag, n & 31 keeps the shift within 32 bits: index 33
// sets bit 1. Reading narrows the flag to 16 bits, so bit 20 leaves zero, for which countr_zero
// answers 16.
const PyMethodDef* baseLightSet() {
    static const PyMethodDef* set = buildTable(
        {
            B::def<"SetEnabled", [](BaseLight& light, bool on) { light.setEnabled(on); }>(
                {"on",
                 "Switches the light on or off: off, it lights nothing from the next frame on; on again, it lights "
                 "as before (a light in a scene joins the running scene's lights)"}),
            B::def<"IsEnabled", [](BaseLight& light) { return light.isLightEnabled(); }>(
                {nullptr, "1 while the light is on (a new light is), 0 while it is off"}),
            B::def<"SetLightFlag", [](BaseLight& light, int n) { light.setLightFlag(1u << (n & 31)); }>(
                {"index",
                 "Gives the light the flag of bit index (0 to 15, counted modulo 32; a new light has 0): it lights "
                 "the sprites whose light mask holds 1 << index, and from the next frame on no longer those of its "
                 "old flag"}),
            B::def<"GetLightFlag", lowestFlagBit>(
                {nullptr, "The bit index of the light's flag, 0 to 15 (16 after SetLightFlag of 16 to 31)"}),
            B::def<"SetIntensity", [](BaseLight& light, float intensity) { light.setIntensity(intensity); }>(
                {"intensity",
                 "Sets the factor of the light's colour (1 for a new light, not checked); at 0 the light still counts "
                 "and gives no light"}),
            B::def<"GetIntensity", [](BaseLight& light) { return light.getIntensity(); }>(
                {nullptr, "The factor of the light's colour"}),
            B::def<"EnableShadow", [](BaseLight& light, bool on) { light.enableShadow(on); }>(
                {"on",
                 "Makes the light cast shadows on the sprites that receive them; only a CDirectionLight casts any"}),
            B::def<"IsShadowEnabled", [](BaseLight& light) { return light.isShadowEnabled(); }>(
                {nullptr, "1 while the light casts shadows, 0 while it does not (a new light does not)"}),
        },
        {});
    return set;
}

// Instantiated with the labels of the directional and the spot light. The vector is returned by
// value, so the spot can append its further methods without touching the other type's list.
template <class M>
std::vector<PyMethodDef> directionMethods() {
    return {
        M::template def<"SetDirection", [](BaseLight& light, Vec3 d) { light.setDirection(d); }>(
            {"x, y, z",
             "Turns the light so that it shines along (x, y, z), in its parent's space (need not be of length 1)"}),
        M::template def<"GetDirection", [](BaseLight& light) { return light.getDirection(); }>(
            {nullptr, "The direction the light shines in, in its parent's space (its -z axis)"}),
        M::template def<"GetDirectionInWorld", [](BaseLight& light) { return light.getDirectionInWorld(); }>(
            {nullptr, "The direction the light shines in, in world space (its -z axis there)"}),
    };
}

// Answers a single entry rather than a list, so it fits both the braced list of the point light
// and the spot's push_back calls.
template <class M>
PyMethodDef rangeSetter() {
    return M::template def<"SetRange", [](BaseLight& light, float range) { light.setRange(range); }>(
        {"range",
         "Sets how far the light reaches, in world units (points under the default camera): its light fades "
         "with the square of the distance, to none at range"});
}
template <class M>
PyMethodDef rangeGetter() {
    return M::template def<"GetRange", [](BaseLight& light) { return light.getRange(); }>(
        {nullptr, "How far the light reaches, in world units"});
}

// Every light type goes through here: its own entries come first, then the common light set and
// the node set, which is what lets a light be placed like any other node. The type is filled in
// before it is registered.
void defineLight(PyTypeObject& type, const char* name, std::vector<PyMethodDef> own, initproc init,
                 const char* creation) {
    PyMethodDef* methods = buildTable(std::move(own), {baseLightSet(), nodeSet()});
    defineType(type, name, methods, init, false, false, creation);
    Python::registerExtendObjectType(&type);
}

}  // namespace

void defineLightTypes() {
    // An ambient light has neither direction nor range, so its own list is empty and its methods
    // all come from the two shared sets.
    defineLight(g_ambient, "CAmbientLight", {}, initWith<createAmbient>,
                "CAmbientLight(color: tuple)\n"
                "A light from everywhere, of the colour (r, g, b), 0 to 255 each (a tuple), added to the scene as a "
                "node: it is the ambient part of the lighting beside a directional, point or spot light (without "
                "one that part is white; alone it lights nothing), and the colour factor of a model without "
                "normals, which takes no other light");
    defineLight(g_direction, "CDirectionLight", directionMethods<D>(), initWith<createDirection>,
                "CDirectionLight(direction: tuple, color: tuple)\n"
                "A light shining everywhere in the direction (x, y, z) (its parent's space), of the colour (r, g, "
                "b), 0 to 255 each (tuples), added to the scene as a node; a lit mesh takes 1 by default "
                "(director.SetConfigInfo(\"3d.max_dir_light\", count) for more)");
    defineLight(g_point, "CPointLight", {rangeSetter<P>(), rangeGetter<P>()}, initWith<createPoint>,
                "CPointLight(color: tuple, range: float)\n"
                "A light from the node's position (at first its parent's origin; SetPos places it), of the colour "
                "(r, g, b), 0 to 255 each (a tuple), reaching range (world units). Lights nothing until "
                "director.SetConfigInfo(\"3d.max_point_light\", count) raises the limit from 0; the first one to "
                "join the running scene under it logs a WARNING line saying so");
    std::vector<PyMethodDef> spot = directionMethods<S>();
    // The setters convert while the constructor passes its angles through: SetInnerAngle(30) gives
    // the same angle as 0.5236 in the constructor call.
    spot.push_back(S::def<"SetInnerAngle", [](BaseLight& light, float degrees) {
        light.setInnerAngle(degrees * kRadiansPerDegree);
    }>({"degrees", "Sets the angle from the spot's direction within which its light is full, in degrees"}));
    spot.push_back(S::def<"SetOuterAngle", [](BaseLight& light, float degrees) {
        light.setOuterAngle(degrees * kRadiansPerDegree);
    }>({"degrees", "Sets the angle from the spot's direction beyond which it gives no light, in degrees"}));
    spot.push_back(rangeSetter<S>());
    spot.push_back(rangeGetter<S>());
    // The list is moved into defineLight, so nothing may be appended to it after this call.
    defineLight(g_spot, "CSpotLight", std::move(spot), initWith<createSpot>,
                "CSpotLight(direction: tuple, color: tuple, innerAngle: float, outerAngle: float, range: float)\n"
                "A cone of light from the node's position (at first its parent's origin) along direction (x, y, z), "
                "of the colour (r, g, b), 0 to 255 each (tuples): full within innerAngle of the direction, fading to "
                "none at outerAngle (radians here; SetInnerAngle and SetOuterAngle take degrees), reaching range "
                "(world units). Lights nothing until director.SetConfigInfo(\"3d.max_spot_light\", count) raises "
                "the limit from 0; the first one to join the running scene under it logs a WARNING line saying so");
}

}  // namespace engine::bindings
