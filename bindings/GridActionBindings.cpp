#include "bindings/GridActionBindings.h"

#include "bindings/ActionBindings.h"
#include "engine/2d/GridAction.h"

namespace engine::bindings {
namespace {

PyTypeObject g_waves3D = blankTypeObject("CWaves3D", 0);
PyTypeObject g_shaky3D = blankTypeObject("CShaky3D", 0);

using W = Methods<Waves3D, "Waves3D">;

Waves3D* createWaves(PyObject* args, PyObject* kwargs) {
    float duration = 0, width = 0, height = 0, amplitude = 0;
    unsigned waves = 0;
    if (!parseArgs(args, kwargs, "fffIf", {"", "", "", "", ""}, &duration, &width, &height, &waves, &amplitude)) {
        reportParseFailure("Waves3D");
        return nullptr;
    }
    return Waves3D::create(duration, Size(width, height), waves, amplitude);
}

Shaky3D* createShaky(PyObject* args, PyObject* kwargs) {
    float duration = 0, width = 0, height = 0;
    int range = 0;
    unsigned char shakeZ = 0;
    if (!parseArgs(args, kwargs, "fffiB", {"", "", "", "", ""}, &duration, &width, &height, &range, &shakeZ)) {
        reportParseFailure("Shaky3D");
        return nullptr;
    }
    return Shaky3D::create(duration, Size(width, height), range, shakeZ != 0);
}

}  // namespace

void defineGridActionTypes() {
    PyMethodDef* waves = buildTable(
        {
            W::def<"GetAmplitude", &Waves3D::getAmplitude, "getAmplitude">({nullptr, "The waves' height in points"}),
            W::def<"SetAmplitude", &Waves3D::setAmplitude, "setAmplitude">(
                {"amplitude", "Sets the waves' height in points"}),
            W::def<"GetAmplitudeRate", &Waves3D::getAmplitudeRate, "getAmplitudeRate">(
                {nullptr, "The factor the waves' height is scaled by (1 at first)"}),
            W::def<"SetAmplitudeRate", &Waves3D::setAmplitudeRate, "setAmplitudeRate">(
                {"rate", "Sets the factor the wave height is scaled by"}),
        },
        {actionBaseSet()});
    defineType(g_waves3D, "CWaves3D", waves, initWith<createWaves>, true, true,
               "CWaves3D(duration: float, width: float, height: float, waves: int, amplitude: float)\n"
               "Waves the node's picture for duration seconds: the node, hidden, is drawn into a picture of "
               "the whole window, shown cut into width x height tiles over the window, whose corners move "
               "towards the eye and back, waves times, up to amplitude points. Only the 3D projection shows "
               "it (CDisplayLinkDirector SetProjection(1)); under the default 2D one the node looks "
               "unchanged. The node needs a parent; at the end it shows as before");
    defineType(g_shaky3D, "CShaky3D", const_cast<PyMethodDef*>(actionBaseSet()), initWith<createShaky>, true, true,
               "CShaky3D(duration: float, width: float, height: float, range: int, shakeZ: bool)\n"
               "Shakes the node's picture for duration seconds: the node, hidden, is drawn into a picture of "
               "the whole window, shown cut into width x height tiles over the window, whose corners move "
               "anew each frame by up to range points in x and y (and z with shakeZ). The node needs a "
               "parent; at the end it shows as before");
}

}  // namespace engine::bindings
