/*
 * Gives scripts two camera types that share one method table, built and handed to both by
 * defineCameraTypes. Methods whose arguments map directly onto an engine call go through C::def,
 * which converts by the argument table; those with optional or named arguments go through C::raw
 * or C::statik and parse for themselves. Static creators wrap a camera the engine has made, while
 * the two init functions link a new camera to a wrapper Python has already allocated. Small
 * adapters translate between script and engine forms, such as a bit index for the flag mask or an
 * origin and size for the orthographic edges.
 */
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

// Both objects are blank until defineCameraTypes fills them. Their addresses are valid before
// that, which lets the creators below name CCameraType, but no camera may be wrapped until the
// types are defined.
PyTypeObject CCameraType = blankTypeObject("CCamera", 0);
PyTypeObject CViewportCameraType = blankTypeObject("CViewportCamera", 0);

namespace {

using C = Methods<Camera, "Camera">;

// The arguments as the script gives them, a size and a lower left corner; the engine wants edges,
// which the callers work out. The zeros of left and bottom are their defaults, since the parser
// leaves the storage of an omitted optional argument untouched.
struct Orthographic {
    float width = 0, height = 0, nearPlane = 0, farPlane = 0, left = 0, bottom = 0;
};

// Shared by the static creator and the init method, so both take the same arguments. False means
// the Python error is set and the caller must return null.
bool parseOrthographic(PyObject* args, PyObject* kwargs, Orthographic& o) {
    // An empty name makes an argument positional only, so left and bottom are the two a script may
    // name. The name list needs one entry for each unit of the format, in the same order as the
    // pointers.
    return parseArgs(args, kwargs, "ffff|ff", {"", "", "", "", "left", "bottom"}, &o.width, &o.height, &o.nearPlane,
                     &o.farPlane, &o.left, &o.bottom);
}

// The type argument goes unused: called on either camera type, the method answers a CCamera,
// because both types share the table.
PyObject* createPerspective(PyTypeObject*, PyObject* args, PyObject* kwargs) {
    float fieldOfView = 0, aspect = 0, nearPlane = 0, farPlane = 0;
    if (!parseArgs(args, kwargs, "ffff", {"", "", "", ""}, &fieldOfView, &aspect, &nearPlane, &farPlane)) return nullptr;
    // made marks the object as not entrusted, unlike found, which is for objects handed out from
    // elsewhere; wrapRef gets that flag together with the type.
    return toPython(made(Camera::createPerspective(fieldOfView, aspect, nearPlane, farPlane), &CCameraType));
}

PyObject* createOrthographic(PyTypeObject*, PyObject* args, PyObject* kwargs) {
    Orthographic o;
    if (!parseOrthographic(args, kwargs, o)) return nullptr;
    // Turns size and corner into left, right, bottom and top edges. With width 100, height 50 and
    // left 10, bottom omitted, the camera sees x from 10 to 110 and y from 0 to 50.
    return toPython(made(Camera::createOrthographic(o.left, o.left + o.width, o.bottom, o.bottom + o.height,
                                                    o.nearPlane, o.farPlane),
                         &CCameraType));
}

PyObject* initOrthographic(Camera& camera, PyObject* args, PyObject* kwargs) {
    Orthographic o;
    if (!parseOrthographic(args, kwargs, o)) return nullptr;
    // The same edges as in createOrthographic, applied to the existing camera; the two calls must
    // stay alike, as the help text promises the same result.
    return toPython(camera.initOrthographic(o.left, o.left + o.width, o.bottom, o.bottom + o.height, o.nearPlane,
                                            o.farPlane));
}

// Scripts see the 16-bit mask as the index of one bit; indices 16 to 31 give the empty mask.
void setCameraFlag(Camera& camera, int index) {
    // The index is masked to 0 to 31 first, because shifting a 32-bit value by 32 or more is
    // undefined in C++. Index 3 gives mask 8 and index 35 wraps to 3 and gives 8 as well; index 16
    // gives 65536, which the cast to 16 bits cuts to 0; index -1 becomes 31 and ends as 0 too.
    camera.setCameraFlag(static_cast<std::uint16_t>(1u << (static_cast<unsigned>(index) & 31u)));
}

int getCameraFlag(Camera& camera) {
    const std::uint16_t mask = camera.getCameraFlag();
    // The lowest set bit wins: mask 20, with bits 2 and 4 set, answers 2. Bits 9 to 15 are not
    // looked at, so a mask of 4096 (bit 12) answers 9, just as an empty mask does.
    for (int bit = 0; bit < 9; ++bit)
        if (mask & (1u << bit)) return bit;
    return 9;
}

PyObject* unproject(Camera& camera, PyObject* args, PyObject* kwargs) {
    Size viewport;
    Vec3 point;
    unsigned char fast = 0;
    // The "B" unit writes exactly one byte, which is why fast is an unsigned char that is compared
    // with zero later and not a bool. The viewport size is required here and goes to the camera as
    // given, whereas project fills in a missing one.
    if (!parseArgs(args, kwargs, "fffff|B", {"", "", "", "", "", "fast"}, &viewport.width, &viewport.height, &point.x,
                   &point.y, &point.z, &fast))
        return nullptr;
    const Vec3 world = camera.unproject(viewport, point, fast != 0);
    return Py_BuildValue("fff", world.x, world.y, world.z);
}

PyObject* project(Camera& camera, PyObject* args, PyObject* kwargs) {
    Vec3 point;
    unsigned char fast = 0, withDepth = 0;
    // A size of -1 marks a side the script left out, so that it can be replaced once the arguments
    // are parsed.
    Size viewport{-1, -1};
    if (!parseArgs(args, kwargs, "fff|BBff", {"", "", "", "fast", "getZ", "viewportW", "viewportH"}, &point.x, &point.y,
                   &point.z, &fast, &withDepth, &viewport.width, &viewport.height))
        return nullptr;
    const dmath::Size window = Director::getInstance()->getWinSize();
    // Each side is replaced on its own: a script that passes only viewportW=400 gets 400 by the
    // window's height. Zero and negative values count as left out.
    if (viewport.width <= 0) viewport.width = window.width;
    if (viewport.height <= 0) viewport.height = window.height;
    const Vec3 screen = camera.project(point, viewport, fast != 0);
    // The length of the answer depends on getZ: three numbers with the depth, otherwise two, so a
    // script must unpack according to what it asked for.
    if (withDepth) return Py_BuildValue("fff", screen.x, screen.y, screen.z);
    return Py_BuildValue("ff", screen.x, screen.y);
}

PyObject* setSkyboxBackground(Camera& camera, PyObject* args, PyObject* kwargs) {
    // The texts are borrowed from the argument tuple, so these pointers hold only while this call
    // runs.
    const char* faces[6] = {};
    int pixelFormat = -1;
    if (!parseArgs(args, kwargs, "ssssss|i", {"", "", "", "", "", "", "pixelFormat"}, &faces[0], &faces[1], &faces[2],
                   &faces[3], &faces[4], &faces[5], &pixelFormat))
        return nullptr;
    // The brush is created inside the callback, so the images are asked for while withPixelFormat
    // is at work with the script's format, or with -1 when none was given. The face order is that
    // of the arguments and must stay +x, -x, +y, -y, +z, -z.
    CameraBackgroundSkyBoxBrush* brush = withPixelFormat(pixelFormat, [&] {
        return CameraBackgroundSkyBoxBrush::create({faces[0], faces[1], faces[2], faces[3], faces[4], faces[5]});
    });
    // Without a brush the camera keeps the background it had, and the script gets 0 instead of 1.
    if (brush) camera.setBackgroundBrush(brush);
    return toPython(brush != nullptr);
}

// None, or a wrapper without engine object, removes the frame buffer.
void setFrameBuffer(Camera& camera, PyObject* frameBuffer) {
    // The argument comes in as a bare object because null has to reach the camera: with Opt the
    // method would stop on None and the old frame buffer would stay. An object of another type
    // also turns into null here, so it removes the buffer without an error.
    camera.setFrameBufferObject(engineObject<FrameBuffer>(frameBuffer));
}

int initCamera(PyObject* self, PyObject*, PyObject*) {
    // The warning has to come before linking, while the wrapper still shows whether an earlier
    // __init__ ran. The script's arguments are not read at all.
    Python::warnIfInitialised(self);
    return linkCreated(self, Camera::create());
}

int initViewportCamera(PyObject* self, PyObject*, PyObject*) {
    Python::warnIfInitialised(self);
    return linkCreated(self, ViewportCamera::create());
}

}  // namespace

// Builds the table once and gives it to both types. Python's method descriptors keep pointers into
// a method table, so the table must live as long as the types do. Entries written as lambdas adapt
// a signature: a Vec3 or Rect parameter takes three or four separate numbers from the script.
void defineCameraTypes() {
    PyMethodDef* table = buildTable(
        {
            C::statik<"CreatePerspective", createPerspective>(
                {"fieldOfView: float, aspect: float, nearPlane: float, farPlane: float -> CCamera",
                 "A new perspective camera: fieldOfView the vertical angle in degrees, aspect width / height, the "
                 "planes' distances in points (a near plane below 1 is taken as 1 and logs 'You should not set Camera "
                 "near plane:... less then 1.0f, Engine clamp to 1.0f'); at (0, 0, 0) looking down -z, flag 0, order "
                 "-1"}),
            C::statik<"CreateOrthographic", createOrthographic>(
                {"width: float, height: float, nearPlane: float, farPlane: float, left: float = 0, bottom: float = 0 "
                 "-> CCamera",
                 "A new orthographic camera seeing x from left to left + width and y from bottom to bottom + height "
                 "(points), and what lies nearPlane to farPlane points in front of it (negative: behind); at (0, 0, 0) "
                 "looking down -z, flag 0, order -1"}),
            C::def<"InitPerspective", &Camera::initPerspective>(
                {"fieldOfView, aspect, nearPlane, farPlane",
                 "Makes the camera a perspective one, as CreatePerspective (vertical field of view in degrees, near "
                 "plane below 1 taken as 1); answers True"}),
            C::raw<"InitOrthographic", initOrthographic>(
                {"width: float, height: float, nearPlane: float, farPlane: float, left: float = 0, bottom: float = 0 "
                 "-> bool",
                 "Makes the camera an orthographic one, as CreateOrthographic; answers True"}),
            C::def<"SetCameraFlag", setCameraFlag>(
                {"index",
                 "Gives the camera flag bit index (0 to 15; taken mod 32, so 16 to 31 leave it no flag): it draws "
                 "the nodes whose camera mask has that bit (SetCameraMask). A new camera has flag 0"}),
            C::def<"GetCameraFlag", getCameraFlag>(
                {nullptr, "The index of the camera's flag bit: the lowest of bits 0 to 8, or 9 when none of them is set "
                          "(flags 9 to 15 read 9)"}),
            C::def<"LookAt", [](Camera& camera, Vec3 target, Vec3 up) { camera.lookAt(target, up); }>(
                {"targetX, targetY, targetZ, upX, upY, upZ",
                 "Turns the camera, where it stands, towards a world point, with up as its up direction"}),
            C::raw<"Unproject", unproject>(
                {"viewportWidth: float, viewportHeight: float, x: float, y: float, z: float, fast: bool = False -> "
                 "(float, float, float)",
                 "The world point under point (x, y) of a viewport of viewportWidth x viewportHeight points (the "
                 "window's size for window points), y up: (0, 0) is its lower left corner, as for touches; at depth "
                 "z, 0 on the near plane and 1 on the far plane, so the points at z 0 and z 1 span what the camera "
                 "sees under (x, y)"}),
            C::raw<"Project", project>(
                {"x: float, y: float, z: float, fast: bool = False, getZ: bool = False, viewportW: float = -1, "
                 "viewportH: float = -1 -> (float, float)",
                 "The window point (x, y), y up, of a world point, and with getZ its depth (0 on the near plane, 1 "
                 "on the far plane); a viewport size left out, or of 0 or less, is the window's"}),
            C::def<"SetDepthTest", &Camera::setDepthTest>({"on", "Tests depth when drawing what the camera sees"}),
            C::def<"IsDepthTest", &Camera::getDepthTest>({nullptr, "Whether the camera tests depth"}),
            C::def<"SetClearDepthBufferBeforeRender", &Camera::setClearDepthBeforeRender>(
                {"clear", "Clears the depth buffer before the camera draws"}),
            C::def<"SetOrder", [](Camera& camera, int order) { camera.setDepth(static_cast<std::int8_t>(order)); }>(
                {"order",
                 "Sets the camera's order, -128 to 127 (kept in 8 bits). The scene's cameras draw sorted by the "
                 "order of their frame buffer (127 for the window's cameras), then by this one, lower first; the "
                 "default camera has 0 and a new camera -1, so it draws before the default camera. Of one order, the "
                 "camera that joined the scene first draws first: a CViewportCamera (order 0) after the default "
                 "camera"}),
            C::raw<"SetSkyboxBackground", setSkyboxBackground>(
                {"positiveX: str, negativeX: str, positiveY: str, negativeY: str, positiveZ: str, negativeZ: str, "
                 "pixelFormat: int = -1 -> bool",
                 "Paints a skybox of six cube-face images (the +x, -x, +y, -y, +z and -z faces) over the camera's "
                 "whole viewport before it draws, in the window or over its frame buffer's clear; answers 1, also for a missing image (that face stays empty and "
                 "the log has 'createImage can not find file from path!')"}),
            C::def<"SetFrameBuffer", setFrameBuffer>(
                {"frameBuffer",
                 "Draws into a CFrameBuffer instead of the window, cleared to the buffer's SetClearColor before each "
                 "frame's drawing; cameras with a frame buffer draw before the window's (None: the window again)"}),
            C::def<"SetViewport", [](Camera& camera, Rect r) {
                // The engine's viewport is a flat x, y, width and height, so the rectangle's
                // origin and size are spread out in that order.
                camera.setViewport({r.origin.x, r.origin.y, r.size.width, r.size.height});
            }>(
                {"x, y, width, height",
                 "Sets the part of its target the camera draws into, its picture squeezed into it: a "
                 "CViewportCamera takes window points (x, y from the lower left corner); a CCamera with a frame "
                 "buffer takes fractions of the buffer ((0, 0, 1, 1), the whole, at first), and one drawing into "
                 "the window always draws into the whole window"}),
            C::def<"ApplyViewport", [](Camera& camera) { camera.applyViewport(); }>(
                {nullptr, "Applies the camera's viewport to the drawing now"}),
            C::def<"RestoreViewport", &Camera::restoreViewport>(
                {nullptr, "Restores the viewport in use before ApplyViewport"}),
            C::def<"IsVisibleInFrustum", [](Camera& camera, Vec3 lo, Vec3 hi) { return camera.isVisibleInFrustum(lo, hi); }>(
                {"minX, minY, minZ, maxX, maxY, maxZ",
                 "Whether a box between the two world-space corners is at least partly in view"}),
            C::def<"IsSphereVisibleInFrustum", [](Camera& camera, Vec3 centre, float radius) {
                return camera.isSphereInFrustum(centre, radius);
            }>({"x, y, z, radius", "Whether a sphere (world-space centre, radius in points) is at least partly in view"}),
            C::def<"SetProjectionMartix", [](Camera& camera, Opt<Matrix*> matrix) {
                // No null test is needed: for an Opt argument that holds no object the method
                // answers None before this body is entered.
                camera.setProjectionMatrix(matrix.value->value);
            }>({"matrix", "Uses a CMatrix as the projection (anything else: nothing)"}),
            C::def<"SetAddToScene", &Camera::setAddToSceneOnEnter>(
                {"add", "Adds the camera to the scene's cameras when it enters the scene"}),
            C::def<"GetType", [](Camera& camera) { return static_cast<unsigned>(camera.getType()); }>(
                {nullptr, "The kind of projection (1 perspective, 2 orthographic)"}),
        },
        {nodeSet()});
    defineType(CCameraType, "CCamera", table, initCamera, false, true,
               "CCamera()\n"
               "A camera set up as the scene's default one: orthographic over the window (its width and height "
               "in points, z 1024 to -1024) from (0, 0, 0); flag 0, order -1. InitPerspective or InitOrthographic "
               "changes how it projects");
    // Differs from CCamera in its init function and help text only; a method added to the shared
    // table appears on both types.
    defineType(CViewportCameraType, "CViewportCamera", table, initViewportCamera, false, true,
               "CViewportCamera()\n"
               "A camera set up as CCamera() but of order 0, drawing into the part of the window SetViewport gives "
               "in window points (the whole window at first)");
}

}  // namespace engine::bindings
