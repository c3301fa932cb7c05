// The game side of a mesh's frame: posted render flags, the material send, the lights, the skin
// palette and the draw record, in the order the render thread must see them.
#include <cstring>

#include "engine/2d/Scene.h"
#include "engine/2d/SceneServices.h"
#include "engine/3d/Light3D.h"
#include "engine/3d/MaterialObj.h"
#include "engine/3d/Mesh.h"
#include "engine/3d/MeshLightData.h"
#include "engine/3d/MeshProxy.h"
#include "engine/3d/MeshRecords.h"
#include "engine/3d/MeshSkin.h"
#include "engine/base/CommandHandlersCore.h"
#include "engine/base/Configuration.h"
#include "engine/base/Director.h"
#include "engine/base/ThreadTaskManager.h"
#include "platform/ByteCopy.h"

namespace engine {

namespace {

// Borrowed from the Director on each call; every light and palette record below goes into this one
// buffer, so they keep the order in which they are begun.
ZQCommandBuffer& commands() { return *Director::getInstance()->getCommandBuffer(); }

// Folds intensity and the 0 to 255 channel range into one factor: a channel of 128 at intensity
// 0.5 gives 128 * 0.5 / 255, about 0.25. Intensities above 1 can push a channel past 1, as nothing
// clamps here.
Vec3 lightColour(const BaseLight& light) {
    const Color3B& c = light.getDisplayedColor();
    const float scale = light.getIntensity() / 255.0f;
    return {c.r * scale, c.g * scale, c.b * scale};
}

// The scene's lights reaching the mask, at most the configured number of each kind.
LightCounts collectShaderLights(const Scene& scene, std::uint32_t spriteLightMask, MeshLightData& data) {
    const Configuration* config = Configuration::getInstance();
    // The clamp to 0 comes before the cast, since a negative setting turned unsigned would become
    // a huge limit.
    const unsigned maxima[3] = {unsigned(std::max(0, config->getMaxDirectionalLightInShader())),
                                unsigned(std::max(0, config->getMaxPointLightInShader())),
                                unsigned(std::max(0, config->getMaxSpotLightInShader()))};
    // Must run before the loop: it makes room for the configured maxima, so the indexed writes
    // below stay inside the arrays, and it sets ambient to white.
    data.resize(maxima[0], maxima[1], maxima[2]);
    LightCounts n;
    for (SceneLight* sceneLight : scene.getLights()) {
        const auto* light = dynamic_cast<const BaseLight*>(sceneLight);
        // A light takes part only if it is enabled and shares at least one flag bit with the
        // sprite's mask; scene lights that are not a BaseLight are passed over.
        if (!light || !light->isLightEnabled() || !(light->getLightFlag() & spriteLightMask)) continue;
        const Vec3 c = lightColour(*light);
        switch (light->getLightType()) {
            case LightType::Directional:
                // The break leaves the switch, not the loop, so lights past the limit are skipped
                // while later lights of other kinds are still collected. With a limit of 1, the
                // first match in scene order wins.
                if (n.directional >= maxima[0]) break;
                data.dirColor[n.directional] = c;
                data.dirDirection[n.directional++] = light->getDirectionInWorld().normalized();
                break;
            case LightType::Point:
                if (n.point >= maxima[1]) break;
                data.pointColor[n.point] = c;
                data.pointPosition[n.point] = light->getPositionInWorld();
                // The index moves on in the last write for the light, so all arrays of a kind use
                // the same slot for the same light.
                data.pointRangeInverse[n.point++] = 1.0f / light->getRange();
                break;
            case LightType::Spot:
                if (n.spot >= maxima[2]) break;
                data.spotColor[n.spot] = c;
                data.spotPosition[n.spot] = light->getPositionInWorld();
                data.spotDirection[n.spot] = light->getDirectionInWorld().normalized();
                data.spotInnerCos[n.spot] = light->getInnerCos();
                data.spotOuterCos[n.spot] = light->getOuterCos();
                data.spotRangeInverse[n.spot++] = 1.0f / light->getRange();
                break;
            case LightType::Ambient:
                // The first ambient light replaces the white default with black before adding
                // itself. Two lights of 0.2 and 0.3 give 0.5, while a scene with none keeps 1.
                // Ambient lights have no limit, as they share a single sum.
                if (n.ambient++ == 0) data.ambient = {0, 0, 0};
                data.ambient = data.ambient + c;
                break;
        }
    }
    return n;
}

// Only the ambient lights, as a colour factor for a mesh the programs cannot light.
LightCounts collectAmbientLights(const Scene& scene, std::uint32_t spriteLightMask, MeshLightData& data) {
    // White leaves the mesh colour unchanged as a factor, so it stays in place unless at least one
    // ambient light matches.
    data.ambient = {1, 1, 1};
    LightCounts n;
    Vec3 sum;
    for (SceneLight* sceneLight : scene.getLights()) {
        const auto* light = dynamic_cast<const BaseLight*>(sceneLight);
        if (!light || !light->isLightEnabled() || !(light->getLightFlag() & spriteLightMask)) continue;
        if (light->getLightType() != LightType::Ambient) continue;
        sum = sum + lightColour(*light);
        ++n.ambient;
    }
    // Tests the count and not the sum, so a matching black ambient light does darken the mesh to
    // black.
    if (n.ambient) data.ambient = sum;
    return n;
}

// Copies the first count elements and returns the position just after them, so calls can be
// chained. The vectors are sized to the maxima, so count and not values.size() decides: two Vec3
// elements advance the pointer by 6 floats.
template <class T>
float* appendFloats(float* out, const std::vector<T>& values, unsigned count) {
    const std::size_t bytes = count * sizeof(T);
    copyBytes(out, values.data(), bytes);
    return out + bytes / sizeof(float);
}

// The record's length follows from the packed counts alone, and the render thread works it out
// again from the same counts. A directional light fills 6 floats, a point light 7 and a spot light
// 12, so two directional and one point light take 19 floats after the fixed part.
void writeLightsRecord(MeshProxy* proxy, std::uint32_t packed, const MeshLightData& data) {
    using R = MeshSetLightsRecord;
    const LightCounts n = LightCounts::unpack(packed);
    const std::uint32_t size = R::kArrays + 4 * R::arrayFloats(n.directional, n.point, n.spot);
    std::uint8_t* record = beginCommandRecord(commands(), size, mesh_command::kMeshSetLights, 1);
    if (!record) return;
    writeCommandField(record, R::kProxy, proxy);
    writeCommandField(record, R::kCounts, packed);
    const float ambient[3] = {data.ambient.x, data.ambient.y, data.ambient.z};
    writeCommandField(record, R::kAmbient, ambient);
    auto* out = reinterpret_cast<float*>(record + R::kArrays);
    // The arrays lie one after another with no offsets stored, so their order here is part of the
    // record's format and must change together with its reader.
    if (n.directional) {
        out = appendFloats(out, data.dirColor, n.directional);
        out = appendFloats(out, data.dirDirection, n.directional);
    }
    if (n.point) {
        out = appendFloats(out, data.pointColor, n.point);
        out = appendFloats(out, data.pointPosition, n.point);
        out = appendFloats(out, data.pointRangeInverse, n.point);
    }
    if (n.spot) {
        for (const auto* values : {&data.spotColor, &data.spotPosition, &data.spotDirection})
            out = appendFloats(out, *values, n.spot);
        for (const auto* values : {&data.spotInnerCos, &data.spotOuterCos, &data.spotRangeInverse})
            out = appendFloats(out, *values, n.spot);
    }
}

}  // namespace

// Reports two things: written means new light values go to the twin, changed means the selection
// itself may differ. Both are only ever raised here, so the caller must start them at false.
void Mesh::gatherLights(bool useShaderLights, std::uint32_t spriteLightMask, std::uint32_t& counts, bool& changed,
                        bool& written) {
    const Scene* scene = Scene::getRunningScene();
    // Only bits set in both masks count: a scene mask of 6 and a sprite mask of 3 give 2. Without
    // a running scene the result is 0, which also keeps the scene pointer from being used below.
    const std::uint32_t effective = scene ? scene->getLightMask() & spriteLightMask : 0;
    if (effective != lastLightMask_) {
        changed = written = true;
        lastLightMask_ = effective;
    }
    if (lastLightMask_ != 0) {
        // A removed light that reached this mesh alters the selection, so both flags rise. Any
        // other change of a light needs only fresh values, unless the counts turn out different
        // below.
        if (scene->getLightsRemovedMarker() & effective) changed = written = true;
        else if (scene->getChangedLightMask() != 0) written = true;
        // Nothing moved since the last send, so the twin goes on with the lights it holds and no
        // scan of the scene is paid for.
        if (!written) return;
        if (!lightData_) lightData_ = new MeshLightData();
        const LightCounts n = useShaderLights ? collectShaderLights(*scene, spriteLightMask, *lightData_)
                                              : collectAmbientLights(*scene, spriteLightMask, *lightData_);
        // A mesh without shader lights packs zeros for the other three kinds, so only its number
        // of ambient lights can alter the counts.
        counts = useShaderLights ? n.pack() : LightCounts{0, 0, 0, n.ambient}.pack();
        // The programs hold code for the counts they were built with.
        if (counts != lastLightCounts_) changed = true;
        lastLightCounts_ = counts;
    }
    // Also reached when the mask has just dropped to 0: counts is then still the caller's 0, and
    // the record tells the twin that it has no lights left.
    if (written && lightData_) writeLightsRecord(proxy_, counts, *lightData_);
}

void Mesh::writeFrameChanges(const Mat4& transform, std::uint32_t flags, bool lit, std::uint32_t spriteLightMask,
                             bool& lightsChanged, bool& lightsWritten) {
    // The task carries copies of the twin pointer and both values, so later changes on the game
    // thread cannot reach into it.
    if (renderFlagsRequest_) {
        ThreadTaskManager::getInstance()->postRenderTask(
            [twin = proxy_, transparent = ownTransparent_, line = drawLine_] { twin->setRenderFlags(transparent, line); });
        renderFlagsRequest_ = false;
    }
    if (material_ && !MaterialObj::isChainUnchanged(materialSent_, materialRefreshRequest_))
        material_->sendChain(*this, materialSent_, materialRefreshRequest_);
    std::uint32_t counts = 0;
    // A mesh needs normals for the full set of lights; without them gatherLights takes only the
    // ambient sum.
    if (lit && !noLighting_) gatherLights(hasNormal(), spriteLightMask, counts, lightsChanged, lightsWritten);
    else if (lastLightMask_ | lastLightCounts_)
        lastLightMask_ = lastLightCounts_ = 0;  // the twin drops its lights: lit again, they are sent anew
    if (shadowLight_) writeShadowRecords(transform, flags);
    if (skin_ && paletteRequest_) {
        using P = MeshSetMatrixPaletteRecord;
        const auto rows = static_cast<std::uint32_t>(skin_->getMatrixPaletteSize());
        if (std::uint8_t* record = beginCommandRecord(commands(), P::sizeFor(rows), mesh_command::kMeshSetMatrixPalette, 0)) {
            writeCommandField(record, P::kProxy, proxy_);
            writeCommandField(record, P::kRows, rows);
            // Each palette row is 16 bytes, so 60 rows copy 960 bytes. The row count is stored
            // ahead of them because the reader derives the record's size from it.
            copyBytes(record + P::kPalette, skin_->getMatrixPalette(), 16 * std::size_t(rows));
        }
        paletteRequest_ = false;
    }
}

// Changes are written before the draw record, so the render thread has the new lights, shadow
// values and palette when it draws.
void Mesh::drawWithChanges(float globalZ, const Mat4& transform, std::uint32_t flags, bool lit,
                           std::uint32_t spriteLightMask, const Vec4& colour, std::uint32_t drawOrderKey,
                           float frameTime) {
    // Leaves before any request flag is cleared, so changes made while the mesh is hidden wait for
    // its next visible draw.
    if (!visible_ || !proxy_) return;
    bool lightsChanged = false, lightsWritten = false;
    writeFrameChanges(transform, flags, lit, spriteLightMask, lightsChanged, lightsWritten);
    writeDrawRecord(globalZ, transform, flags, lit, colour, drawOrderKey, frameTime, lightsChanged, lightsWritten);
    // Cleared only after the send has used it. The quiet test below compares the material chain
    // with no refresh asked for.
    materialRefreshRequest_ = false;
    // Quiet when the next draw, lights aside, would find nothing to send; a material change
    // made by the send itself moved the count past the one kept.
    const bool quiet = !renderFlagsRequest_ && !(lastLightMask_ | lastLightCounts_) && !shadowLight_ &&
                       !(skin_ && paletteRequest_) && (!material_ || MaterialObj::isChainUnchanged(materialSent_, false));
    quietEpoch_ = quiet ? MaterialObj::changeEpoch() : kNotQuiet;
}

}  // namespace engine
