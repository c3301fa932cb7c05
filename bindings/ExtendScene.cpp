/*
 * Lets scripts switch drawing options on nodes, count what a camera sees, tie nodes to canvases
 * and read bone names. Each function parses its arguments, turns the Python object into a live
 * engine pointer and calls the engine. The functions differ in how they treat an object with no
 * live engine node: the switches ignore it, the queries return None and the canvas functions raise
 * TypeError. The two counting functions share SceneView, which takes a fresh snapshot of the
 * running scene on each call and keeps raw pointers, so it must not outlive that call.
 */
#include "bindings/ExtendFunctions.h"

#include <vector>

#include "bindings/BindingFrame.h"
#include "bindings/BindingValues.h"
#include "bindings/CanvasBindings.h"
#include "engine/2d/Camera.h"
#include "engine/2d/Canvas.h"
#include "engine/2d/Scene.h"
#include "engine/3d/Bone3D.h"
#include "engine/3d/Mesh.h"
#include "engine/renderer/Renderer.h"
#include "sprite3d/Skeleton3D.h"
#include "sprite3d/Sprite3D.h"
#include "sprite3d/Sprite3DBatchNode.h"

namespace engine::bindings::extend {
namespace {

// A node argument the call must have: a TypeError naming the function otherwise.
Node* requiredNode(PyObject* object, const char* function) {
    // On null the TypeError is already set, so the caller has to return nullptr straight away and
    // not None.
    Node* node = engineObject<Node>(object);
    if (!node) PyErr_Format(PyExc_TypeError, "%s: the node is not a live engine node", function);
    return node;
}

// Returns a new list in the order of the vector, [] for an empty one; the bones must not be null.
// A name that is not valid UTF-8 does not raise: surrogateescape maps each bad byte to a lone
// surrogate, so byte 0xFF becomes U+DCFF and the script can encode it back.
PyObject* nameList(const std::vector<Bone3D*>& bones) {
    PyObject* list = PyList_New(Py_ssize_t(bones.size()));
    for (std::size_t i = 0; i < bones.size(); ++i) {
        const std::string& name = bones[i]->getName();
        PyList_SET_ITEM(list, Py_ssize_t(i), PyUnicode_DecodeUTF8(name.data(), Py_ssize_t(name.size()), "surrogateescape"));
    }
    return list;
}

// Null covers both an object that is no live 3D sprite and a sprite without a skeleton; callers
// answer None for either.
Skeleton3D* skeletonOf(PyObject* object) {
    Sprite3D* sprite = engineObject<Sprite3D>(object);
    return sprite ? sprite->getSkeleton() : nullptr;
}

// Depth first in child order; an invisible node hides its subtree, a visible 3D sprite or batch
// is taken and its children are walked too.
void collectVisibleSprite3Ds(const Node& node, std::vector<Sprite3D*>& out, std::vector<Sprite3DBatchNode*>& batches) {
    // Only children are looked at, so the node passed in is neither collected nor tested for
    // visibility itself.
    for (Node* child : node.getChildren()) {
        if (!child->isVisible()) continue;
        if (auto* sprite = dynamic_cast<Sprite3D*>(child)) out.push_back(sprite);
        if (auto* batch = dynamic_cast<Sprite3DBatchNode*>(child)) batches.push_back(batch);
        collectVisibleSprite3Ds(*child, out, batches);
    }
}

// A copy a batch draws, counted as a sprite of the batch's model.
struct BatchCopy {
    // The batch's template sprite, shared by all copies of that batch; it supplies the bounding
    // box.
    Sprite3D* model;
    Mat4 world;
    // May be null, which counts as no bones.
    const Skeleton3D* skeleton;
    // Points into SceneView::batchMeshes, so it is valid only as long as that view and while the
    // vector does not grow.
    const std::vector<Mesh*>* meshes;
};

// The running scene's first camera sharing a bit with the flag, when it is visible.
struct SceneView {
    // Null means there is nothing to count, and the lists below are then empty. Callers must test
    // it before inFrustum, which uses it unchecked.
    Camera* camera = nullptr;
    std::vector<Sprite3D*> sprites;
    std::vector<Sprite3DBatchNode*> batches;
    // Entry b belongs to batches[b]. A batch without a template sprite has an entry too, so the
    // indexes stay in step.
    std::vector<std::vector<Mesh*>> batchMeshes;  // beside batches
    std::vector<BatchCopy> copies;

    explicit SceneView(unsigned cameraFlag) {
        Scene* scene = Scene::getRunningScene();
        if (!scene) return;
        for (Camera* candidate : scene->getCameras())
            if (candidate->getCameraFlag() & cameraFlag) {
                // The break stands outside this test, so the first match decides even when it is
                // hidden. With mask 6 and cameras flagged 1, 2 and 4, camera 1 is skipped (1 & 6
                // is 0) and camera 2 is taken; if camera 2 is hidden the search still ends, and
                // camera 4 is not tried.
                if (candidate->isVisible()) camera = candidate;
                break;
            }
        if (!camera) return;
        collectVisibleSprite3Ds(*scene, sprites, batches);
        // All mesh lists are stored before any copy takes the address of one. Filling them in the
        // loop below would let push_back move the vector and leave earlier copies with dangling
        // pointers.
        for (Sprite3DBatchNode* batch : batches) batchMeshes.push_back(batch->modelMeshes());
        for (std::size_t b = 0; b < batches.size(); ++b) {
            Sprite3D* model = batches[b]->getTemplateSprite();
            if (!model) continue;
            // Read once per batch, then multiplied by each copy's own transform to place that copy
            // in the world.
            const Mat4 world = batches[b]->getNodeToWorldTransform();
            for (const Sprite3DBatchNode::DrawnCopy& copy : batches[b]->drawnCopies())
                copies.push_back({model, world * copy.transform, copy.skeleton, &batchMeshes[b]});
        }
    }
    bool inFrustum(Sprite3D& sprite) const {
        // The test is on the world box and not on the triangles, so a sprite whose box passes is
        // counted whole.
        const AABB box = sprite.getOwnWorldAABB();
        return camera->isVisibleInFrustum(box.min, box.max);
    }
    bool inFrustum(const BatchCopy& copy) const {
        // The box is worked out from the template sprite with the copy's matrix, so the template
        // does not have to be moved for each copy.
        const AABB box = copy.model->calculateAABB(copy.world);
        return camera->isVisibleInFrustum(box.min, box.max);
    }
};

unsigned bonesOf(const Skeleton3D* skeleton) { return skeleton ? unsigned(skeleton->getBoneMap().size()) : 0u; }

// Three indexes make a triangle, and the division is done per mesh: 36 indexes give 12, while
// meshes of 4 and 5 give 1 + 1 and not 3. Hidden meshes add nothing.
unsigned trianglesOf(const std::vector<Mesh*>& meshes) {
    unsigned triangles = 0;
    for (Mesh* mesh : meshes)
        if (mesh->isVisible()) triangles += unsigned(mesh->getIndexCountSync() / 3);
    return triangles;
}

bool hasRootBones(const Skeleton3D* skeleton) { return skeleton && skeleton->getRootCount() > 0; }

}  // namespace

namespace {

// (node, on, recursive=0): the switch applied to the node's engine object, when it has one.
template <class Apply>
PyObject* switchNode(PyObject* args, PyObject* kwargs, const char* format, Apply apply) {
    // The on and recursive flags are unsigned char because the B format writes exactly one byte.
    // The raw Python object goes to apply, which chooses the engine type; when it finds none,
    // nothing happens and the script still gets None.
    PyObject* object = nullptr;
    unsigned char on = 0, recursive = 0;
    if (!parseArgs(args, kwargs, format, {"", "", "recursive"}, &object, &on, &recursive)) return nullptr;
    apply(object, on != 0, recursive != 0);
    Py_RETURN_NONE;
}

}  // namespace

PyObject* setNodeForce2DRender(PyObject*, PyObject* args, PyObject* kwargs) {
    return switchNode(args, kwargs, "OB|B:SetNodeForce2DRender", [](PyObject* object, bool on, bool recursive) {
        // Sprite3D is tried first so that a 3D sprite is switched through its own type; other
        // nodes take the general call.
        if (auto* sprite = engineObject<Sprite3D>(object)) sprite->setForce2DRender(on, recursive);
        else if (Node* node = engineObject<Node>(object)) node->setForce2DRender(on, recursive);
    });
}

PyObject* setNodePosRoundUpInteger(PyObject*, PyObject* args, PyObject* kwargs) {
    return switchNode(args, kwargs, "OB|B:SetNodePosRoundUpInteger", [](PyObject* object, bool on, bool recursive) {
        if (Node* node = engineObject<Node>(object)) node->setNodePosRoundUpInteger(on, recursive);
    });
}

// Get3DTrianglesAndBonesNum(cameraFlag): (triangles of the visible meshes of the sprites and
// batched copies in the camera's frustum, bones of every visible sprite's and copy's skeleton),
// or None without such a camera.
PyObject* get3DTrianglesAndBonesNum(PyObject*, PyObject* args, PyObject* kwargs) {
    unsigned flag = 0;
    if (!parseArgs(args, kwargs, "I:Get3DTrianglesAndBonesNum", {""}, &flag)) return nullptr;
    SceneView view(flag);
    if (!view.camera) Py_RETURN_NONE;
    unsigned triangles = 0, bones = 0;
    for (Sprite3D* sprite : view.sprites) {
        // Bones are added before the frustum test and triangles after it. Two visible sprites with
        // 30 bones and 500 triangles each, one of them out of view, give (500, 60).
        bones += bonesOf(sprite->getSkeleton());
        if (view.inFrustum(*sprite)) triangles += trianglesOf(sprite->getMeshes());
    }
    for (const BatchCopy& copy : view.copies) {
        bones += bonesOf(copy.skeleton);
        // Copies share a mesh list but each adds its full count: three copies of a 200-triangle
        // model in view add 600.
        if (view.inFrustum(copy)) triangles += trianglesOf(*copy.meshes);
    }
    return Py_BuildValue("(II)", triangles, bones);
}

// GetSprite3DNum(skeletonOnly, cameraFlag): visible sprites and batched copies in the camera's
// frustum (with a skeleton of at least one root bone when skeletonOnly), or None without such a
// camera.
PyObject* getSprite3DNum(PyObject*, PyObject* args, PyObject* kwargs) {
    unsigned char skeletonOnly = 0;
    unsigned flag = 0;
    if (!parseArgs(args, kwargs, "BI:GetSprite3DNum", {"", ""}, &skeletonOnly, &flag)) return nullptr;
    SceneView view(flag);
    if (!view.camera) Py_RETURN_NONE;
    // In both loops the skeleton test comes first, so no box is computed for a sprite or copy that
    // skeletonOnly rules out.
    unsigned count = 0;
    for (Sprite3D* sprite : view.sprites)
        if ((!skeletonOnly || hasRootBones(sprite->getSkeleton())) && view.inFrustum(*sprite)) ++count;
    for (const BatchCopy& copy : view.copies)
        if ((!skeletonOnly || hasRootBones(copy.skeleton)) && view.inFrustum(copy)) ++count;
    return PyLong_FromUnsignedLong(count);
}

PyObject* isOwnBySprite3D(PyObject*, PyObject* args, PyObject* kwargs) {
    PyObject* object = nullptr;
    if (!parseArgs(args, kwargs, "O:IsOwnBySprite3D", {""}, &object)) return nullptr;
    Node* node = engineObject<Node>(object);
    // None keeps "no live node" apart from the 0 of a node outside any 3D sprite.
    if (!node) Py_RETURN_NONE;
    return toPython(node->isOwnBySprite3D());
}

// ConnectNodeToCanvas(node, canvas or None, recursive=0)
PyObject* connectNodeToCanvas(PyObject*, PyObject* args, PyObject* kwargs) {
    PyObject *object = nullptr, *canvasObject = nullptr;
    unsigned char recursive = 0;
    if (!parseArgs(args, kwargs, "OO|B:ConnectNodeToCanvas", {"", "", "recursive"}, &object, &canvasObject, &recursive))
        return nullptr;
    Node* node = requiredNode(object, "ConnectNodeToCanvas");
    Canvas* canvas = nullptr;
    // The node is checked first, and a bad one skips the canvas check, so its TypeError is the one
    // raised. None as the canvas passes and leaves canvas null.
    if (!node || !objectOrNone(canvasObject, "ConnectNodeToCanvas", canvas)) return nullptr;
    node->connectToCanvas(canvas, recursive);
    Py_RETURN_NONE;
}

PyObject* getNodeConnectedCanvas(PyObject*, PyObject* args, PyObject* kwargs) {
    PyObject* object = nullptr;
    if (!parseArgs(args, kwargs, "O:GetNodeConnectedCanvas", {""}, &object)) return nullptr;
    Node* node = requiredNode(object, "GetNodeConnectedCanvas");
    if (!node) return nullptr;
    // A connected object that is not a Canvas is answered like no connection, with None.
    auto* canvas = dynamic_cast<Canvas*>(node->getConnectedCanvas());
    if (!canvas) Py_RETURN_NONE;
    return wrapCanvas(canvas);
}

// GetRootBoneList(sprite3D): root bone names in skeleton order, or None.
PyObject* getRootBoneList(PyObject*, PyObject* args, PyObject* kwargs) {
    PyObject* object = nullptr;
    if (!parseArgs(args, kwargs, "O:GetRootBoneList", {""}, &object)) return nullptr;
    Skeleton3D* skeleton = skeletonOf(object);
    if (!skeleton) Py_RETURN_NONE;
    // A skeleton without root bones gives [], while None is kept for no skeleton at all.
    std::vector<Bone3D*> roots;
    for (int i = 0; i < skeleton->getRootCount(); ++i) roots.push_back(skeleton->getRootBone(i));
    return nameList(roots);
}

// GetChildBonesListByName(sprite3D, boneName): the bone's child names, or None.
PyObject* getChildBonesListByName(PyObject*, PyObject* args, PyObject* kwargs) {
    PyObject* object = nullptr;
    const char* name = nullptr;
    if (!parseArgs(args, kwargs, "Os:GetChildBonesListByName", {"", ""}, &object, &name)) return nullptr;
    Skeleton3D* skeleton = skeletonOf(object);
    Bone3D* bone = skeleton ? skeleton->getBoneByName(name) : nullptr;
    if (!bone) Py_RETURN_NONE;
    std::vector<Bone3D*> children;
    // Takes direct children only, without going deeper. A bone with no children gives [], an
    // unknown name None.
    for (int i = 0; i < bone->getChildBoneCount(); ++i) children.push_back(bone->getChildBoneByIndex(i));
    return nameList(children);
}

PyObject* bindGlobalBlendFuncSeparateType(PyObject*, PyObject* args, PyObject* kwargs) {
    unsigned char type = 0;
    if (!parseArgs(args, kwargs, "B:BindGlobalBlendFuncSeparateType", {""}, &type)) return nullptr;
    // Sets state on the shared renderer, not on a node, and passes the number on without a range
    // check here.
    Renderer::getInstance()->bindGlobalBlendFuncSeparateType(type);
    Py_RETURN_NONE;
}

}  // namespace engine::bindings::extend
