#include "bindings/LightBindings.h"

#include <bit>
#include <utility>
#include <vector>

#include "bindings/NodeBindings.h"
#include "engine/3d/Light3D.h"
#include "script/ExtendObjectTypes.h"

namespace engine::bindings {

namespace {

PyTypeObject g_ambient = blankTypeObject("CAmbientLight", 0);
PyTypeObject g_direction = blankTypeObject("CDirectionLight", 0);
PyTypeObject g_point = blankTypeObject("CPointLight", 0);
PyTypeObject g_spot = blankTypeObject("CSpotLight", 0);

using B = Methods<BaseLight, "BaseLight">;
using D = Methods<BaseLight, "DirectionLight">;
using P = Methods<BaseLight, "PointLight">;
using S = Methods<BaseLight, "SpotLight">;

constexpr float kRadiansPerDegree = 0.017453292f;

// Nested arguments must be tuples (a list is refused).
bool parseColour(PyObject* tuple, Color3B& c) {
    return PyTuple_Check(tuple) && PyArg_ParseTuple(tuple, "BBB", &c.r, &c.g, &c.b);
}

bool parseDirection(PyObject* tuple, Vec3& d) {
    return PyTuple_Check(tuple) && PyArg_ParseTuple(tuple, "fff", &d.x, &d.y, &d.z);
}

template <class T>
T* failed(const char* label) {
    if (!PyErr_Occurred()) PyErr_SetString(PyExc_TypeError, "a tuple is required");
    reportParseFailure(label);
    return nullptr;
}

AmbientLight* createAmbient(PyObject* args, PyObject*) {
    PyObject* colour = nullptr;
    Color3B c;
    if (!PyArg_ParseTuple(args, "O", &colour) || !parseColour(colour, c)) return failed<AmbientLight>("CAmbientLight");
    return AmbientLight::create(c);
}

DirectionLight* createDirection(PyObject* args, PyObject*) {
    PyObject *direction = nullptr, *colour = nullptr;
    Vec3 d;
    Color3B c;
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
    return PointLight::create({0, 0, 0}, c, range);
}

// Angles in radians, as given.
SpotLight* createSpot(PyObject* args, PyObject*) {
    PyObject *direction = nullptr, *colour = nullptr;
    Vec3 d;
    Color3B c;
    float inner = 0, outer = 0, range = 0;
    if (!PyArg_ParseTuple(args, "OOfff", &direction, &colour, &inner, &outer, &range) ||
        !parseDirection(direction, d) || !parseColour(colour, c))
        return failed<SpotLight>("CSpotLight");
    return SpotLight::create(d, {0, 0, 0}, c, inner, outer, range);
}

// Scripts name one bit of the flag; the answer is the lowest of bits 0-15, 16 when none.
int lowestFlagBit(BaseLight& light) { return std::countr_zero(std::uint16_t(light.getLightFlag())); }

const PyMethodDef* baseLightSet() {
    static const PyMethodDef* set = buildTable(
        {
            B::def<"SetEnabled", [](BaseLight& light, bool on) { light.setEnabled(on); }>(
                {"on", "Switches the light on or off"}),
            B::def<"IsEnabled", [](BaseLight& light) { return light.isLightEnabled(); }>(
                {nullptr, "Whether the light is on"}),
            B::def<"SetLightFlag", [](BaseLight& light, int n) { light.setLightFlag(1u << (n & 31)); }>(
                {"index",
                 "Sets which light flag (bit index 0 to 15) the light has; meshes with that bit in their light mask "
                 "are lit by it"}),
            B::def<"GetLightFlag", lowestFlagBit>({nullptr, "The index of the light's flag bit (16 without one)"}),
            B::def<"SetIntensity", [](BaseLight& light, float intensity) { light.setIntensity(intensity); }>(
                {"intensity", "Sets the light's strength"}),
            B::def<"GetIntensity", [](BaseLight& light) { return light.getIntensity(); }>(
                {nullptr, "The light's strength"}),
            B::def<"EnableShadow", [](BaseLight& light, bool on) { light.enableShadow(on); }>(
                {"on", "Makes the light cast shadows"}),
            B::def<"IsShadowEnabled", [](BaseLight& light) { return light.isShadowEnabled(); }>(
                {nullptr, "Whether the light casts shadows"}),
        },
        {});
    return set;
}

template <class M>
std::vector<PyMethodDef> directionMethods() {
    return {
        M::template def<"SetDirection", [](BaseLight& light, Vec3 d) { light.setDirection(d); }>(
            {"x, y, z", "Sets the direction the light shines in"}),
        M::template def<"GetDirection", [](BaseLight& light) { return light.getDirection(); }>(
            {nullptr, "The direction the light shines in, in its parent's space"}),
        M::template def<"GetDirectionInWorld", [](BaseLight& light) { return light.getDirectionInWorld(); }>(
            {nullptr, "The direction the light shines in, in world space"}),
    };
}

template <class M>
PyMethodDef rangeSetter() {
    return M::template def<"SetRange", [](BaseLight& light, float range) { light.setRange(range); }>(
        {"range", "Sets how far the light reaches"});
}
template <class M>
PyMethodDef rangeGetter() {
    return M::template def<"GetRange", [](BaseLight& light) { return light.getRange(); }>(
        {nullptr, "How far the light reaches"});
}

void defineLight(PyTypeObject& type, const char* name, std::vector<PyMethodDef> own, initproc init,
                 const char* creation) {
    PyMethodDef* methods = buildTable(std::move(own), {baseLightSet(), nodeSet()});
    defineType(type, name, methods, init, false, false, creation);
    Python::registerExtendObjectType(&type);
}

}  // namespace

void defineLightTypes() {
    defineLight(g_ambient, "CAmbientLight", {}, initWith<createAmbient>,
                "CAmbientLight(color: tuple)\n"
                "A light from everywhere, of the colour (r, g, b), 0 to 255 (without one, a lit mesh's ambient part "
                "is white)");
    defineLight(g_direction, "CDirectionLight", directionMethods<D>(), initWith<createDirection>,
                "CDirectionLight(direction: tuple, color: tuple)\n"
                "A light shining in the direction (x, y, z), of the colour (r, g, b)");
    defineLight(g_point, "CPointLight", {rangeSetter<P>(), rangeGetter<P>()}, initWith<createPoint>,
                "CPointLight(color: tuple, range: float)\n"
                "A light at the node's position, of the colour (r, g, b), reaching range");
    std::vector<PyMethodDef> spot = directionMethods<S>();
    spot.push_back(S::def<"SetInnerAngle", [](BaseLight& light, float degrees) {
        light.setInnerAngle(degrees * kRadiansPerDegree);
    }>({"degrees", "Sets the angle of the fully lit cone"}));
    spot.push_back(S::def<"SetOuterAngle", [](BaseLight& light, float degrees) {
        light.setOuterAngle(degrees * kRadiansPerDegree);
    }>({"degrees", "Sets the angle beyond which the spot gives no light"}));
    spot.push_back(rangeSetter<S>());
    spot.push_back(rangeGetter<S>());
    defineLight(g_spot, "CSpotLight", std::move(spot), initWith<createSpot>,
                "CSpotLight(direction: tuple, color: tuple, innerAngle: float, outerAngle: float, range: float)\n"
                "A cone of light from the node's position (the angles in radians here; SetInnerAngle and "
                "SetOuterAngle take degrees)");
}

}  // namespace engine::bindings
