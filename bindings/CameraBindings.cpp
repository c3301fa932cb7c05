#include "bindings/CameraBindings.h"

#include "bindings/MathTypes.h"
#include "bindings/NodeBindings.h"
#include "bindings/SpriteBindings.h"
#include "engine/2d/Camera.h"
#include "engine/2d/ViewportCamera.h"
#include "engine/3d/CameraBackgroundSkyBoxBrush.h"
#include "engine/base/Director.h"
#include "engine/renderer/FrameBuffer.h"

namespace engine::bindings {

PyTypeObject CCameraType = blankTypeObject("CCamera", 0);
PyTypeObject CViewportCameraType = blankTypeObject("CViewportCamera", 0);

namespace {

using C = Methods<Camera, "Camera">;

struct Orthographic {
    float width = 0, height = 0, nearPlane = 0, farPlane = 0, left = 0, bottom = 0;
};

bool parseOrthographic(PyObject* args, PyObject* kwargs, Orthographic& o) {
    return parseArgs(args, kwargs, "ffff|ff", {"", "", "", "", "left", "bottom"}, &o.width, &o.height, &o.nearPlane,
                     &o.farPlane, &o.left, &o.bottom);
}

PyObject* createPerspective(PyTypeObject*, PyObject* args, PyObject* kwargs) {
    float fieldOfView = 0, aspect = 0, nearPlane = 0, farPlane = 0;
    if (!parseArgs(args, kwargs, "ffff", {"", "", "", ""}, &fieldOfView, &aspect, &nearPlane, &farPlane)) return nullptr;
    return toPython(made(Camera::createPerspective(fieldOfView, aspect, nearPlane, farPlane), &CCameraType));
}

PyObject* createOrthographic(PyTypeObject*, PyObject* args, PyObject* kwargs) {
    Orthographic o;
    if (!parseOrthographic(args, kwargs, o)) return nullptr;
    return toPython(made(Camera::createOrthographic(o.left, o.left + o.width, o.bottom, o.bottom + o.height,
                                                    o.nearPlane, o.farPlane),
                         &CCameraType));
}

PyObject* initOrthographic(Camera& camera, PyObject* args, PyObject* kwargs) {
    Orthographic o;
    if (!parseOrthographic(args, kwargs, o)) return nullptr;
    return toPython(camera.initOrthographic(o.left, o.left + o.width, o.bottom, o.bottom + o.height, o.nearPlane,
                                            o.farPlane));
}

// Scripts see the 16-bit mask as the index of one bit; indices 16 to 31 give the empty mask.
void setCameraFlag(Camera& camera, int index) {
    camera.setCameraFlag(static_cast<std::uint16_t>(1u << (static_cast<unsigned>(index) & 31u)));
}

int getCameraFlag(Camera& camera) {
    const std::uint16_t mask = camera.getCameraFlag();
    for (int bit = 0; bit < 9; ++bit)
        if (mask & (1u << bit)) return bit;
    return 9;
}

PyObject* unproject(Camera& camera, PyObject* args, PyObject* kwargs) {
    Size viewport;
    Vec3 point;
    unsigned char fast = 0;
    if (!parseArgs(args, kwargs, "fffff|B", {"", "", "", "", "", "fast"}, &viewport.width, &viewport.height, &point.x,
                   &point.y, &point.z, &fast))
        return nullptr;
    const Vec3 world = camera.unproject(viewport, point, fast != 0);
    return Py_BuildValue("fff", world.x, world.y, world.z);
}

PyObject* project(Camera& camera, PyObject* args, PyObject* kwargs) {
    Vec3 point;
    unsigned char fast = 0, withDepth = 0;
    Size viewport{-1, -1};
    if (!parseArgs(args, kwargs, "fff|BBff", {"", "", "", "fast", "getZ", "viewportW", "viewportH"}, &point.x, &point.y,
                   &point.z, &fast, &withDepth, &viewport.width, &viewport.height))
        return nullptr;
    const dmath::Size window = Director::getInstance()->getWinSize();
    if (viewport.width <= 0) viewport.width = window.width;
    if (viewport.height <= 0) viewport.height = window.height;
    const Vec3 screen = camera.project(point, viewport, fast != 0);
    if (withDepth) return Py_BuildValue("fff", screen.x, screen.y, screen.z);
    return Py_BuildValue("ff", screen.x, screen.y);
}

PyObject* setSkyboxBackground(Camera& camera, PyObject* args, PyObject* kwargs) {
    const char* faces[6] = {};
    int pixelFormat = -1;
    if (!parseArgs(args, kwargs, "ssssss|i", {"", "", "", "", "", "", "pixelFormat"}, &faces[0], &faces[1], &faces[2],
                   &faces[3], &faces[4], &faces[5], &pixelFormat))
        return nullptr;
    CameraBackgroundSkyBoxBrush* brush = withPixelFormat(pixelFormat, [&] {
        return CameraBackgroundSkyBoxBrush::create({faces[0], faces[1], faces[2], faces[3], faces[4], faces[5]});
    });
    if (brush) camera.setBackgroundBrush(brush);
    return toPython(brush != nullptr);
}

// None, or a wrapper without engine object, removes the frame buffer.
void setFrameBuffer(Camera& camera, PyObject* frameBuffer) {
    camera.setFrameBufferObject(engineObject<FrameBuffer>(frameBuffer));
}

int initCamera(PyObject* self, PyObject*, PyObject*) {
    Python::warnIfInitialised(self);
    return linkCreated(self, Camera::create());
}

int initViewportCamera(PyObject* self, PyObject*, PyObject*) {
    Python::warnIfInitialised(self);
    return linkCreated(self, ViewportCamera::create());
}

}  // namespace

void defineCameraTypes() {
    PyMethodDef* table = buildTable(
        {
            C::statik<"CreatePerspective", createPerspective>(),
            C::statik<"CreateOrthographic", createOrthographic>(),
            C::def<"InitPerspective", &Camera::initPerspective>(),
            C::raw<"InitOrthographic", initOrthographic>(),
            C::def<"SetCameraFlag", setCameraFlag>(),
            C::def<"GetCameraFlag", getCameraFlag>(),
            C::def<"LookAt", [](Camera& camera, Vec3 target, Vec3 up) { camera.lookAt(target, up); }>(),
            C::raw<"Unproject", unproject>(),
            C::raw<"Project", project>(),
            C::def<"SetDepthTest", &Camera::setDepthTest>(),
            C::def<"IsDepthTest", &Camera::getDepthTest>(),
            C::def<"SetClearDepthBufferBeforeRender", &Camera::setClearDepthBeforeRender>(),
            C::def<"SetOrder", [](Camera& camera, int order) { camera.setDepth(static_cast<std::int8_t>(order)); }>(),
            C::raw<"SetSkyboxBackground", setSkyboxBackground>(),
            C::def<"SetFrameBuffer", setFrameBuffer>(),
            C::def<"SetViewport", [](Camera& camera, Rect r) {
                camera.setViewport({r.origin.x, r.origin.y, r.size.width, r.size.height});
            }>(),
            C::def<"ApplyViewport", [](Camera& camera) { camera.applyViewport(); }>(),
            C::def<"RestoreViewport", &Camera::restoreViewport>(),
            C::def<"IsVisibleInFrustum", [](Camera& camera, Vec3 lo, Vec3 hi) { return camera.isVisibleInFrustum(lo, hi); }>(),
            C::def<"IsSphereVisibleInFrustum", [](Camera& camera, Vec3 centre, float radius) {
                return camera.isSphereInFrustum(centre, radius);
            }>(),
            C::def<"SetProjectionMartix", [](Camera& camera, Opt<Matrix*> matrix) {
                camera.setProjectionMatrix(matrix.value->value);
            }>(),
            C::def<"SetAddToScene", &Camera::setAddToSceneOnEnter>(),
            C::def<"GetType", [](Camera& camera) { return static_cast<unsigned>(camera.getType()); }>(),
        },
        {nodeSet()});
    defineType(CCameraType, "CCamera", table, initCamera, false);
    defineType(CViewportCameraType, "CViewportCamera", table, initViewportCamera, false);
}

}  // namespace engine::bindings
