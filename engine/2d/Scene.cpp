/*
 * Draws a node tree once for each of its visible cameras, in render order. The director reaches
 * the scene through a link object whose render call leads to renderCameras: that gathers light
 * changes, runs the shadow passes, then for each camera visits the tree and flushes the queued
 * drawing. The visiting camera is global state that nodes can consult during a visit, so passes
 * set it before visiting and reset it to null when done. Each beginPassAndVisit leaves a
 * projection matrix pushed and a camera begun, which its caller must pop and end. Light changes
 * pile up in a mask until renderCameras has shown them to all its cameras.
 */
#include "engine/2d/Scene.h"

#include <algorithm>
#include <bit>

#include "engine/2d/Camera.h"
#include "engine/2d/SceneServices.h"
#include "engine/base/CommandHandlersCore.h"
#include "engine/base/Configuration.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/renderer/FrameBuffer.h"
#include "engine/renderer/RendererCommands.h"
#include "engine/window/InputDispatcher.h"

namespace engine {

// The director's handle of a scene: forwards to it and keeps it alive while the director
// holds the handle.
class SceneDirectorLink : public DirectorScene {
public:
    explicit SceneDirectorLink(Scene* scene) : scene_(scene) { scene_->retain(); }
    ~SceneDirectorLink() override { scene_->release(); }
    Scene* scene() const { return scene_; }

    // The scene points to its link without holding a reference, so the pointer has to be cleared
    // when the link goes. The comparison protects a newer link that may have taken its place.
    void onRelease() override {
        if (scene_->link_ == this) scene_->link_ = nullptr;
    }
    bool isRunning() const override { return scene_->isRunning(); }
    void onEnter() override { scene_->onEnter(); }
    void onEnterTransitionDidFinish() override { scene_->onEnterTransitionDidFinish(); }
    void onExit() override { scene_->onExit(); }
    void onExitTransitionDidStart() override { scene_->onExitTransitionDidStart(); }
    void cleanup() override { scene_->cleanup(); }
    void visit(const dmath::Mat4& parentTransform, std::uint32_t flags) override {
        scene_->visit(parentTransform, flags);
    }
    void render() override { scene_->render(); }
    void renderNow() override { scene_->renderDirect(); }
    void visitWithoutRender() override { scene_->visitWithoutRender(); }

private:
    Scene* scene_;
};

namespace {

// Children with a negative local z come before their parent, the others after it: for children at
// -1, 0 and 2 the order is -1, the node, 0, 2. Sorting first is essential, as the first loop stops
// at the first child that isn't negative. A hidden node drops its whole subtree.
void collectVisible(Node* node, std::vector<Node*>& nodes) {
    if (!node->isVisible()) return;
    node->sortAllChildren();
    const std::vector<Node*>& children = node->getChildren();
    std::size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) collectVisible(children[i], nodes);
    nodes.push_back(node);
    for (; i < children.size(); ++i) collectVisible(children[i], nodes);
}

// The dispatcher's scene-graph order: the running scene's.
class RunningSceneDrawOrder : public SceneGraphOrder {
public:
    void collectDrawOrder(std::vector<DirectorNode*>& nodes) override {
        if (Scene* scene = Scene::getRunningScene()) engine::collectDrawOrder(scene, nodes);
    }
};

// One object serves all scenes: it looks up the running scene when asked, so it doesn't matter
// which constructor installed it last.
RunningSceneDrawOrder g_drawOrder;

}  // namespace

void collectDrawOrder(Node* root, std::vector<DirectorNode*>& nodes) {
    // The sort must be stable so that nodes of equal global z keep their tree order: A at 0, B at
    // -1, C at 0 become B, A, C. The result is appended to whatever nodes already holds.
    std::vector<Node*> visited;
    collectVisible(root, visited);
    std::stable_sort(visited.begin(), visited.end(),
                     [](const Node* a, const Node* b) { return a->getGlobalZOrder() < b->getGlobalZOrder(); });
    nodes.insert(nodes.end(), visited.begin(), visited.end());
}

Scene* Scene::create() { return createNode<Scene>(); }

Scene::Scene() {
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
    // Held: a script may take the camera out of the scene (or destroy it), and the projection
    // listener still reaches it.
    defaultCamera_ = Camera::create();
    defaultCamera_->retain();
    defaultCamera_->setDepth(0);
    addChild(defaultCamera_);
    EventDispatcher* dispatcher = EventDispatcher::getInstance();
    dispatcher->setSceneGraphOrder(&g_drawOrder);
    projectionListener_ = dispatcher->addCustomEventListener("director_projection_changed",
                                                             [this](EventCustom*) { onProjectionChanged(); });
    // The listener captures this, so the destructor must unregister it; the extra reference keeps
    // the pointer valid until then.
    if (projectionListener_) projectionListener_->retain();
    Camera::setVisitingCamera(nullptr);
}

Scene::~Scene() {
    if (projectionListener_) {
        EventDispatcher::getInstance()->removeEventListener(projectionListener_);
        projectionListener_->release();
    }
    // The cameras point back to this scene and may outlive it. Looping over a copy keeps the
    // iteration valid if setScene changes cameras_.
    for (Camera* camera : std::vector<Camera*>(cameras_)) camera->setScene(nullptr);
    if (tempCamera_) tempCamera_->release();
    if (defaultCamera_) defaultCamera_->release();
}

bool Scene::init() {
    const dmath::Size size = Director::getInstance()->getWinSize();
    setContentSize({size.width, size.height});
    return true;
}

std::string Scene::getDescription() const {
    char text[48];
    std::snprintf(text, sizeof text, "<Scene | tag = %d>", getTag());
    return text;
}

DirectorScene* Scene::asDirectorScene() {
    // The link holds the scene, so a counted reference back would keep both alive for good. The
    // new link is autoreleased: a caller that needs it longer must retain it.
    if (!link_) {
        link_ = new SceneDirectorLink(this);
        link_->autorelease();
    }
    return link_;
}

Scene* Scene::fromDirectorScene(DirectorScene* scene) {
    auto* link = dynamic_cast<SceneDirectorLink*>(scene);
    return link ? link->scene() : nullptr;
}

Scene* Scene::getRunningScene() {
    if (!Director::hasInstance()) return nullptr;
    return fromDirectorScene(Director::getInstance()->getRunningScene());
}

void Scene::removeAllChildren() {
    // The default camera outlives the purge: it is held, removed with the rest and added again.
    // Other cameras among the children are not brought back.
    Camera* camera = defaultCamera_;
    camera->retain();
    Node::removeAllChildrenWithCleanup(true);
    addChild(camera);
    camera->release();
}

// ---- cameras ----

void Scene::sortCameras() {
    if (!cameraOrderDirty_) return;
    // Being stable, the sort keeps cameras of equal render order in the order they were added.
    std::stable_sort(cameras_.begin(), cameras_.end(),
                     [](const Camera* a, const Camera* b) { return a->getRenderOrder() < b->getRenderOrder(); });
    cameraOrderDirty_ = false;
}

const std::vector<Camera*>& Scene::getCameras() {
    sortCameras();
    return cameras_;
}

Camera* Scene::getCameraByFlag(std::uint16_t mask) {
    sortCameras();
    for (Camera* camera : cameras_)
        if (camera->isVisible() && (camera->getCameraFlag() & mask)) return camera;
    return nullptr;
}

void Scene::addCamera(Camera* camera) {
    // The list holds plain pointers without references. Adding a camera that is already listed
    // only marks the order dirty, which forces a new sort; removal needs no such mark because
    // erasing keeps the order.
    if (std::find(cameras_.begin(), cameras_.end(), camera) == cameras_.end()) cameras_.push_back(camera);
    cameraOrderDirty_ = true;
}

void Scene::removeCamera(Camera* camera) {
    auto found = std::find(cameras_.begin(), cameras_.end(), camera);
    if (found != cameras_.end()) cameras_.erase(found);
}

void Scene::onProjectionChanged() {
    if (defaultCamera_) defaultCamera_->reinitDefault();
}

// ---- lights ----

void Scene::addLight(SceneLight* light) {
    if (!light || !light->isLightEnabled()) return;
    if (std::find(lights_.begin(), lights_.end(), light) != lights_.end()) return;
    lights_.push_back(light);
    markLightsChanged(light->getLightFlag());
    updateLightMask();
}

void Scene::removeLight(SceneLight* light) {
    auto found = std::find(lights_.begin(), lights_.end(), light);
    if (found == lights_.end()) return;
    lights_.erase(found);
    markLightsChanged(light->getLightFlag());
    updateLightMask();
}

void Scene::updateLightMask() {
    // The old mask is needed for the marker, which is raised only if it had bit 0 set and nothing
    // is left: going from 3 to 0 gives 1, from 2 to 0 gives 0.
    const std::uint32_t previous = lightMask_;
    lightMask_ = 0;
    for (SceneLight* light : lights_)
        if (light->isLightEnabled()) lightMask_ |= light->getLightFlag();
    // Tells the lighting code that the last lit mask went away.
    lightsRemovedMarker_ = (lightMask_ == 0 && (previous & 1)) ? 1 : 0;
}

void Scene::collectChangedLights() {
    // Starts from what is already collected, because visitWithCamera collects without resetting
    // and those changes must still reach the next renderCameras. Disabled lights aren't asked for
    // their change, so it isn't taken from them.
    std::uint32_t changed = changedLightMask_ | markedLightMask_;
    markedLightMask_ = 0;
    for (SceneLight* light : lights_)
        if (light->isLightEnabled() && light->takeLightChanged()) changed |= light->getLightFlag();
    // New limits take or drop lights as a change of every light would.
    const std::uint32_t limits = Configuration::getInstance()->getLightLimitsVersion();
    if (limits != lightLimitsSeen_) {
        lightLimitsSeen_ = limits;
        changed |= lightMask_;
    }
    changedLightMask_ = changed;
}

// ---- passes ----

void Scene::beginPassAndVisit(Camera* camera) {
    Director* director = Director::getInstance();
    const Mat4 transform = getNodeToParentTransform();
    Camera::setVisitingCamera(camera);
    camera->getViewMatrix();
    // What nodes keep of the camera that drew them (culling, depth keys, facing, fog) is stale
    // when another camera of the flag drew them last, as when a second camera shares the flag.
    const bool turned = takeFlagTurn(camera);
    // The view matrix was fetched above for its effect on the camera, not for its value, so that
    // these tests see the current state. The turn is worked out beforehand because its record must
    // be updated even when the view has changed anyway.
    const std::uint32_t flags = (camera->isViewChanged() || camera->isViewProjectionDirty() || turned)
                                    ? visit_flag::kCameraChanged
                                    : 0;
    director->pushMatrix(MatrixStack::Projection, toDirectorMatrix(camera->getViewProjectionMatrix(true)));
    std::uint8_t state[144] = {};
    camera->writeStateRecord(state);
    director->postCameraBegin(state);
    visit(transform, flags);
}

bool Scene::takeFlagTurn(const Camera* camera) {
    bool turned = false;
    // Walks the set bits from the lowest: flag 6 visits slots 1 and 2, as 6 becomes 4 and then 0.
    // Two cameras sharing a flag report a turn at each alternation, a lone one only the first
    // time. All slots are updated, even once a turn is found.
    for (unsigned bits = camera->getCameraFlag(); bits; bits &= bits - 1) {
        const Camera*& last = lastCameraOfFlag_[std::size_t(std::countr_zero(bits))];
        turned = turned || last != camera;
        last = camera;
    }
    return turned;
}

void Scene::endPass(Camera* camera, bool postProcess, bool currentQueueOnly) {
    Director* director = Director::getInstance();
    director->setDepthTest(camera->getDepthTest(), false);
    director->postRenderQueueFlush(postProcess, currentQueueOnly);
}

void Scene::renderCameras(bool direct) {
    Director* director = Director::getInstance();
    collectChangedLights();
    renderShadowPasses(getNodeToParentTransform(), direct);
    sortCameras();
    // A copy is used because code run during the visit may add or remove cameras.
    for (Camera* camera : std::vector<Camera*>(cameras_)) {
        if (!camera->isVisible()) continue;
        beginPassAndVisit(camera);
        beginCommandRecord(*getCommandBuffer(), kHeaderOnlyRecordSize, kBloomMaskCommand, 0);
        // The visit only queued the nodes; the flush in endPass draws them. The target is
        // therefore applied and cleared between the two, or the clear would wipe out the drawing.
        camera->apply();
        if (isRenderTargetActive()) {
            const dmath::Size size = director->getWinSize();
            camera->writeViewportRecord({0, 0, size.width, size.height});
        }
        clearCameraTarget(camera);
        endPass(camera, !direct, direct);
        camera->restore();
        director->popMatrix(MatrixStack::Projection);
        director->postCameraEnd();
        camera->clearViewChanged();
    }
    // Reset only after the last camera, so that all of them see the same light changes.
    lightsRemovedMarker_ = changedLightMask_ = 0;
    Camera::setVisitingCamera(nullptr);
}

void Scene::render() { renderCameras(false); }

namespace {
ShadowPassSource* g_shadowPassSource = nullptr;
}  // namespace

// The source is not owned: pass null before destroying it, which also switches the shadow passes
// off.
void setShadowPassSource(ShadowPassSource* source) { g_shadowPassSource = source; }

void Scene::renderShadowPasses(const Mat4& transform, bool direct) {
    ShadowPassSource* source = g_shadowPassSource;
    if (!source) return;
    if (source->shadowsActive()) {
        Director* director = Director::getInstance();
        setShadowPassActive(true);
        // Read once so that all maps get the same answer; the source's flag is cleared at the end,
        // even if shadows are inactive.
        const bool paramsChanged = source->shadowPassParamsChanged();
        for (ShadowPassMap* map : source->shadowPassMaps()) {
            Camera* light = map->getShadowPassCamera();
            if (!light) continue;
            Camera* main = getCameraByFlag(source->shadowPassCameraFlag());
            // The main camera may be missing, and the map then receives null. Otherwise its view
            // is brought up to date before the map uses it.
            if (main) main->getViewMatrix();
            if (!map->beginShadowPass(main, paramsChanged)) continue;
            light->processParentFlags(transform, 0);
            Camera::setVisitingCamera(light);
            light->getViewMatrix();
            const std::uint32_t flags =
                (light->isViewChanged() || light->isViewProjectionDirty()) ? visit_flag::kCameraChanged : 0;
            director->pushMatrix(MatrixStack::Projection, toDirectorMatrix(light->getViewProjectionMatrix(true)));
            std::uint8_t state[144] = {};
            light->writeStateRecord(state);
            director->postCameraBegin(state);
            light->apply();
            if (FrameBuffer* frameBuffer = light->getFrameBufferObject()) frameBuffer->clearFBO(false, true, true);
            visit(transform, flags);
            endPass(light, !direct, direct);
            light->restore();
            director->popMatrix(MatrixStack::Projection);
            director->postCameraEnd();
            light->clearViewChanged();
        }
        Camera::setVisitingCamera(nullptr);
        setShadowPassActive(false);
    }
    source->clearShadowPassParamsChanged();
}

void Scene::renderDirect() {
    // Whatever is queued already is flushed first, so it is drawn before this scene and not mixed
    // into its passes.
    Director::getInstance()->postRenderQueueFlush(false, true);
    renderCameras(true);
}

bool Scene::visitWithCamera(Camera* camera, bool collectLights) {
    Director* director = Director::getInstance();
    // With a render target active, drawing queued earlier is flushed before this camera's nodes
    // join the queue. The camera's target is neither applied nor cleared here; renderWithCamera
    // does that around the call.
    if (isRenderTargetActive()) director->postRenderQueueFlush(false, true);
    if (collectLights) collectChangedLights();
    beginPassAndVisit(camera);
    beginCommandRecord(*getCommandBuffer(), kHeaderOnlyRecordSize, kBloomMaskCommand, 0);
    endPass(camera, true, false);
    director->popMatrix(MatrixStack::Projection);
    director->postCameraEnd();
    camera->clearViewChanged();
    Camera::setVisitingCamera(nullptr);
    return true;
}

void Scene::clearCameraTarget(Camera* camera) {
    // A camera's frame buffer takes its own clear first; the brush (a sky, say) then paints over
    // it as it does in the window.
    if (FrameBuffer* frameBuffer = camera->getFrameBufferObject()) frameBuffer->clearFBO(false, true, true);
    camera->clearBackground();
}

bool Scene::renderWithCamera(Camera* camera) {
    Director* director = Director::getInstance();
    collectChangedLights();
    renderShadowPasses(getNodeToParentTransform(), true);
    director->writeClearRecord();
    camera->apply();
    clearCameraTarget(camera);
    visitWithCamera(camera, false);
    camera->restore();
    return true;
}

void Scene::visitWithoutRender() {
    Director* director = Director::getInstance();
    sortCameras();
    for (Camera* camera : std::vector<Camera*>(cameras_)) {
        if (!camera->isVisible()) continue;
        beginPassAndVisit(camera);
        // This record stands where the drawing passes flush the queue. Lights and shadows are left
        // alone, so their changes wait for the next real render.
        beginCommandRecord(*getCommandBuffer(), kHeaderOnlyRecordSize, renderer_command::kClean, 0);
        director->popMatrix(MatrixStack::Projection);
        director->postCameraEnd();
        camera->clearViewChanged();
    }
    Camera::setVisitingCamera(nullptr);
}

void Scene::pushProjectionCamera(const Mat4& projection) {
    if (!tempCamera_) {
        tempCamera_ = Camera::create();
        tempCamera_->retain();
    }
    tempCamera_->setRotation3D({0, 0, 0});
    tempCamera_->setPosition3D({0, 0, 0});
    tempCamera_->setProjectionMatrix(projection);
    Camera* visiting = Camera::getVisitingCamera();
    tempCamera_->setCameraFlag(visiting ? visiting->getCameraFlag() : 1);
    // A null camera is pushed as well, so the matching pop can bring back the state of no visiting
    // camera.
    cameraStack_.push_back(visiting);
    Camera::setVisitingCamera(tempCamera_);
}

void Scene::popProjectionCamera() {
    if (cameraStack_.empty()) {
        logError("ERROR: Scene::popProjectionCamera without a pushed camera, ignored");
        return;
    }
    Camera::setVisitingCamera(cameraStack_.back());
    cameraStack_.pop_back();
}

}  // namespace engine
