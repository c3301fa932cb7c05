/*
 * Game-thread side of the sky: it owns the textures and passes changes to a render-thread twin as
 * posted tasks, while each draw travels as a command record. Tasks capture the twin and texture
 * twins rather than the node, as they run later. The procedural sky creates its radiance map here,
 * has the render thread fill it, and hears of a failure through a task sent back to the game
 * thread.
 */
#include "engine/3d/Skybox.h"

#include <cstring>

#include "engine/3d/SkyboxProxy.h"
#include "engine/3d/SkyboxRecords.h"
#include "engine/base/CommandBufferRecord.h"
#include "engine/base/CommandHandlers.h"
#include "engine/base/CommandHandlersCore.h"
#include "engine/base/EngineRuntime.h"
#include "engine/base/Scheduler.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/renderer/EnvironmentMap.h"
#include "engine/renderer/TextureCache.h"

namespace engine {

namespace {

void post(std::function<void()> task) { ThreadTaskManager::getInstance()->postRenderTask(std::move(task)); }

Texture2DProxy* twinOf(Texture2D* texture) { return texture ? texture->getProxy() : nullptr; }

}  // namespace

Skybox* Skybox::create(const CubeFacePaths& paths) {
    TextureCube* cube = TextureCube::create(paths);
    if (!cube) return nullptr;
    Skybox* sky = createNode<Skybox>();
    if (sky) sky->setTexture(cube);
    return sky;
}

Skybox* Skybox::create() { return createNode<Skybox>(); }

Skybox::~Skybox() {
    if (texture_) texture_->release();
    if (radianceMap_) radianceMap_->release();
}

bool Skybox::init() { return Node::init() && initProxy(); }

// Detaches the twin and lets the render thread release it. The fence is posted after that, and
// isSafeToDelete() holds the node back until it has passed.
void Skybox::onRelease() {
    if (proxy_) {
        proxy_->releaseOnRenderThreadAndClear(&proxy_->owner);
        proxy_ = nullptr;
    }
    fence_.post();
}

bool Skybox::initProxy() {
    installCommandHandlersOnce(&installSkyboxCommandHandler);
    // A second call replaces the twin; the new one starts in cube mode with no texture bound.
    if (proxy_) proxy_->releaseOnRenderThreadAndClear(&proxy_->owner);
    proxy_ = new SkyboxProxy();
    proxy_->owner = this;
    post([twin = proxy_] { twin->init(); });
    return true;
}

// Retains before releasing, so that setting the same texture again cannot destroy it in between.
void Skybox::setTexture(TextureCube* texture) {
    if (texture) texture->retain();
    if (texture_) texture_->release();
    texture_ = texture;
    if (!texture || !proxy_) return;
    post([twin = proxy_, cube = texture->getProxy()] {
        // The mode is tested inside the task because it belongs to the render thread. In radiance
        // mode the cube is only stored, and setRenderMode() binds it on the way back.
        if (twin->getMode() == SkyboxProxy::kCubeMode) twin->bindTexture(cube);
    });
}

void Skybox::setDepthTest(bool on) {
    if (depthTest_ == on) return;
    depthTest_ = on;
    if (!proxy_) return;
    post([twin = proxy_, on] { twin->getCommand().setDepth(on ? 0xFFFFFFFFu : 0u); });
}

void Skybox::setRenderMode(std::uint8_t mode) {
    if (!proxy_) return;
    Texture2DProxy* radiance = twinOf(radianceMap_);
    // Without a radiance map the request falls back to the cube.
    if (mode == SkyboxProxy::kRadianceMode && !radiance) mode = SkyboxProxy::kCubeMode;
    post([twin = proxy_, mode, shown = mode == SkyboxProxy::kRadianceMode ? radiance : twinOf(texture_)] {
        // initShader() drops the bound texture, so the one for the new mode has to be bound after
        // it.
        if (twin->initShader(mode) && shown) twin->bindTexture(shown);
    });
}

void Skybox::replaceRadianceMap(Texture2D* map) {
    if (map) map->retain();
    if (radianceMap_) radianceMap_->release();
    radianceMap_ = map;
}

bool Skybox::genRadianceMap(int size, int levels, bool roughness) {
    // The old map goes first, so a failure leaves the sky without a radiance map.
    replaceRadianceMap(nullptr);
    if (!texture_) return false;
    if (proxy_) post([twin = proxy_, levels] { twin->setLevels(static_cast<std::uint8_t>(levels)); });
    Texture2D* map = texture_->genDualParaboloid(size, levels, roughness);
    if (!map) return false;
    replaceRadianceMap(map);
    return true;
}

void Skybox::draw(const Mat4& transform, std::uint32_t flags) {
    if (!proxy_) return;
    using R = SkyboxDrawRecord;
    std::uint8_t* record = beginCommandRecord(*getCommandBuffer(), R::kSize, R::kId, 0);
    if (!record) return;
    writeCommandField(record, R::kProxy, proxy_);
    writeCommandField(record, R::kGlobalZ, globalZOrder_);
    writeCommandField(record, R::kModelView, transform.m);
    writeCommandField(record, R::kFlags, flags);
    // The fourth byte carries the depth test instead of alpha: white with the test on is 255, 255,
    // 255, 1.
    const std::uint8_t colour[4] = {displayedColor_.r, displayedColor_.g, displayedColor_.b,
                                    static_cast<std::uint8_t>(depthTest_ ? 1 : 0)};
    writeCommandField(record, R::kColor, colour);
}

ProceduralSkybox* ProceduralSkybox::create() { return createNode<ProceduralSkybox>(); }

void ProceduralSkybox::setSunParams(float elevation, float azimuth, float sunSize, float haloSize) {
    params_.sunElevation = elevation;
    params_.sunAzimuth = azimuth;
    params_.sunSize = sunSize;
    params_.haloSize = haloSize;
}

// True means the work is queued, not that the map is ready.
bool ProceduralSkybox::initSky(int size, int levels, bool roughness) {
    if (!proxy_ && !initProxy()) return false;
    if (size < 4) return false;
    auto* map = new Texture2D();
    if (!map->initProxy()) {
        map->release();
        return false;
    }
    // Twice as high as wide, one square for each half of the sky: size 256 gives 256 by 512.
    map->setInfo(size, 2 * size, {static_cast<float>(size), static_cast<float>(2 * size)}, PixelFormat::RGBA8888,
                 false, true, static_cast<std::uint8_t>(Image::Format::UNKNOWN));
    map->setResState(Texture2D::kResLoaded);
    // The node takes its own reference here; the one from new is dropped at the end of the
    // function.
    replaceRadianceMap(map);
    Texture2D* white = TextureCache::getInstance()->getWhite2x2Texture();
    // The map stays alive until the game thread has learnt the outcome.
    map->retain();
    post([twin = proxy_, map, destination = map->getProxy(), size, levels, roughness, white = twinOf(white),
          params = params_] {
        twin->setLevels(static_cast<std::uint8_t>(levels));
        auto* panorama = new Texture2DProxy();
        const bool painted = SkyboxProxy::genProceduralSkyTex(panorama, size, params);
        int made = levels;
        const bool converted = generateEnvironmentMap(destination, panorama, size, made, white, true, true, roughness);
        // After a failed conversion the twin counts a single level, which makes onDraw() leave a
        // filter without mipmaps.
        twin->setLevels(static_cast<std::uint8_t>(converted ? made : 1));
        panorama->release();
        // The resource state is changed on the game thread, and only then is the task's reference
        // let go.
        getGameScheduler()->performFunctionInGameThread([map, ok = painted && converted] {
            if (!ok) map->setResState(Texture2D::kResFailed);
            map->release();
        });
    });
    map->release();
    // Needs radianceMap_ to be set already, or it would choose the cube.
    setRenderMode(SkyboxProxy::kRadianceMode);
    return true;
}

}  // namespace engine
