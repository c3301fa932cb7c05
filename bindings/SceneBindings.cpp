/*
 * Exposes the engine's Scene to scripts as CScene and has the camera types defined along with it.
 * Script calls pass through the table built in defineSceneTypes, which joins the scene's own
 * entries to the node set, into small functions taking a Scene. Cameras go back to scripts as
 * wrappers obtained through found with CCameraType. A new CScene object is linked in initScene to
 * a scene fresh from Scene::create.
 */
#include "bindings/SceneBindings.h"

#include "bindings/NodeBindings.h"
#include "engine/2d/Camera.h"
#include "engine/2d/Scene.h"
#include "engine/renderer/FrameBuffer.h"
#include "engine/renderer/RenderQueues.h"

namespace engine::bindings {

PyTypeObject CSceneType = blankTypeObject("CScene", 0);

namespace {

using S = Methods<Scene, "Scene">;

// SetRunning changes only the flag (no enter or exit steps), which the scene keeps protected.
struct RunningFlag : Scene {
    // Naming the member through the derived struct satisfies the protected access check, while the
    // pointer keeps the type of a plain Node member, so setRunning can apply it to a Scene without
    // a cast.
    static constexpr bool Node::*flag = &RunningFlag::running_;
};
void setRunning(Scene& scene, bool running) { scene.*RunningFlag::flag = running; }

// A camera wrapped earlier as another type (a plain child) gives way to a CCamera wrapper.
PyObject* defaultCamera(Scene& scene) {
    Camera* camera = scene.getDefaultCamera();
    if (!camera) Py_RETURN_NONE;
    auto* existing = static_cast<PyObject*>(camera->getPyObject());
    if (existing && Py_TYPE(existing) != &CCameraType) {
        auto* old = reinterpret_cast<Python::PyRefObject*>(existing);
        // The link is cut from both ends: the old wrapper stops pointing at the camera, and the
        // camera's script object is null before found is asked for a CCamera one.
        old->ref = nullptr;
        camera->setPyObject(nullptr);
        camera->release();
    }
    return toPython(found(camera, &CCameraType));
}

PyObject* cameras(Scene& scene) {
    const std::vector<Camera*>& list = scene.getCameras();
    PyObject* result = PyList_New(0);
    if (!result) return nullptr;
    for (Camera* camera : list) {
        PyObject* wrapper = toPython(found(camera, &CCameraType));
        if (!wrapper || PyList_Append(result, wrapper) < 0) {
            Py_XDECREF(wrapper);
            Py_DECREF(result);
            return nullptr;
        }
        // PyList_Append takes its own reference, so the one from toPython is dropped here; the
        // error path drops it too, along with the half-built list.
        Py_DECREF(wrapper);
    }
    return result;
}

// One visit through the camera, then the render thread runs what was written so far; without a
// camera only the flush.
void renderCamera(Scene& scene, PyObject* cameraWrapper) {
    if (Camera* camera = engineObject<Camera>(cameraWrapper)) scene.visitWithCamera(camera, false);
    RenderQueues::flushCommands();
}

int initScene(PyObject* self, PyObject*, PyObject*) {
    Python::warnIfInitialised(self);
    return linkCreated(self, Scene::create());
}

}  // namespace

void defineSceneTypes() {
    PyMethodDef* scene = buildTable(
        {
            S::def<"GetDefaultCamera", defaultCamera>({nullptr, "The scene's default camera"}),
            S::def<"Visit", [](Scene& s) { s.render(); }>({nullptr, "Renders the scene now"}),
            S::def<"RenderCamera", renderCamera>({"camera", "Renders the scene through one camera"}),
            S::def<"GetCameraByFlag", [](Scene& s, int flag) {
                // The cast keeps the low 16 bits, so 65537 asks for the camera with flag 1.
                return found(s.getCameraByFlag(static_cast<std::uint16_t>(flag)), &CCameraType);
            }>({"flag", "The camera with the flag, or None"}),
            S::def<"GetCameras", cameras>(
                {nullptr,
                 "The scene's cameras in the order they draw (a list); [] until the scene runs (so right after "
                 "RunWithScene too): its cameras join it as it enters"}),
            S::def<"SetRunning", setRunning>({"running", "Marks the scene as running or not"}),
        },
        {nodeSet()});
    defineType(CSceneType, "CScene", scene, initScene, false, true,
               "CScene()\nA scene: the root the director shows, with its default camera");
    defineCameraTypes();
}

}  // namespace engine::bindings
