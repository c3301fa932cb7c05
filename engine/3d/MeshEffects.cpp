// The game side of a mesh's render effects: each setter posts its values to the twin (textures
// as their twins), or writes the cast-command record; the material carries alpha test,
// environment map, outline and ground shadow.
#include <cfloat>

#include "engine/3d/MaterialObj.h"
#include "engine/3d/Mesh.h"
#include "engine/3d/MeshEffectServices.h"
#include "engine/3d/MeshProxy.h"
#include "engine/3d/MeshRecords.h"
#include "engine/3d/ShadowTexture.h"
#include "engine/2d/Camera.h"
#include "engine/renderer/FrameBuffer.h"
#include "engine/base/CommandHandlersCore.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/renderer/ShaderState.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"

namespace engine {

namespace {

// The task runs later on the render thread. The lambdas in these setters therefore capture copies
// of values and pointers and never the mesh itself, whose fields may have moved on by then.
void post(std::function<void()> task) { ThreadTaskManager::getInstance()->postRenderTask(std::move(task)); }

// Lets callers pass an absent texture straight through: null in gives a null twin out.
Texture2DProxy* twinOf(const Texture2D* texture) { return texture ? texture->getProxy() : nullptr; }

dmath::Vec4 toDmath(const Vec4& v) { return {v.x, v.y, v.z, v.w}; }

}  // namespace

// The switch is kept twice, in the material's parameters and in the twin; the material's copy
// serves as the current state.
void Mesh::enableAlphaTest(bool on, const Vec4& shadowColor, const Vec3& lightDir) {
    ensureMaterialObj();
    // Repeating the current state ends here, so the shadow colour and light direction passed in
    // take effect only when the test is actually switched.
    if ((material_->getParams().alphaTest != 0) == on) return;
    material_->enableAlphaTest(on);
    const Texture2D* diffuse = getDiffuseTexture();
    post([twin = proxy_, on, colour = toDmath(shadowColor), lightDir, path = diffuse ? diffuse->getPath() : ""] {
        twin->enableAlphaTest(on, colour, lightDir, path);
    });
}

// Null switches the overlay off. An overlay without a texture is logged and posts nothing, so the
// twin keeps whatever overlay it had.
void Mesh::enableOverlayTechnique(const MeshOverlaySource* overlay) {
    if (!overlay) {
        post([twin = proxy_] { twin->enableOverlay(nullptr, nullptr, 0, false, false); });
        return;
    }
    if (!overlay->texture) {
        logResError("engine\\3d\\CCMesh", "engine::Mesh::enableOverlayTechnique", "ERROR_RES",
                    overlay->effectName.c_str(), kResOther, "overlay tex not exist!");
        return;
    }
    // Source 0x0302 with destination 1 gives 0; every other pair gives 1, including the same
    // source with another destination.
    const float blend = overlay->blendSrc == 0x0302 && overlay->blendDst == 1 ? 0.0f : 1.0f;
    bool edge = false;
    // The edge effect needs normals. Without them a request for it is logged and dropped, but the
    // rest of the overlay is still applied.
    if (hasNormal()) edge = overlay->edge;
    else if (overlay->edge)
        logResError("engine\\3d\\CCMesh", "engine::Mesh::enableOverlayTechnique", "ERROR_RES",
                    overlay->effectName.c_str(), kResOther, "mesh:%s use overlay effect: %s but not exist normal data",
                    name_.c_str(), overlay->effectName.c_str());
    Texture2D* culling = nullptr;
    // A null culling texture means no culling was asked for. When it was asked for without a
    // texture, the dummy texture stands in, which keeps the two cases apart.
    if (overlay->alphaCulling)
        culling = overlay->alphaCullingTexture ? overlay->alphaCullingTexture : TextureCache::getInstance()->getDummyTexture();
    post([twin = proxy_, texture = twinOf(overlay->texture), culling = twinOf(culling), blend, edge,
          modulate = overlay->modulateTransparency] { twin->enableOverlay(texture, culling, blend, edge, modulate); });
}

// Changes values only and keeps no copy on the mesh, so each call passes the full set.
void Mesh::setOverlayParams(const Vec4& colour, const Vec4& params, float cullingValue) {
    post([twin = proxy_, colour = toDmath(colour), params = toDmath(params), cullingValue] {
        twin->setOverlayParams(colour, params, cullingValue);
    });
}

void Mesh::enableUVAnimation(bool on, const Vec2& speed, Texture2D* mask, const Vec2& loopLimits, const Vec2& offset,
                             const Vec2& repeat) {
    // Taken before the dummy texture replaces a null mask, so the twin still learns whether the
    // caller gave a mask of its own.
    const bool maskFlag = mask != nullptr;
    // The dummy is fetched only when switching on; switching off without a mask sends a null twin.
    if (on && !mask) mask = TextureCache::getInstance()->getDummyTexture();
    post([twin = proxy_, on, maskFlag, mask = twinOf(mask), speed, loopLimits, offset, repeat] {
        twin->enableUVAnimation(on, maskFlag, mask, speed, loopLimits, offset, repeat);
    });
}

// Unlike enableUVAnimation, no dummy texture is put in here: a missing colour or mask texture
// reaches the twin as null.
void Mesh::enableMaskUVAnimation(bool on, const Vec2& speed, Texture2D* colour, Texture2D* mask, int uvSpace,
                                 float uvBlend, const Vec2& loopLimits, const Vec2& offset, const Vec2& repeat) {
    post([twin = proxy_, on, speed, colour = twinOf(colour), mask = twinOf(mask), uvSpace, uvBlend, loopLimits, offset,
          repeat] { twin->enableMaskUVAnimation(on, speed, colour, mask, uvSpace, uvBlend, loopLimits, offset, repeat); });
}

void Mesh::setUVAnimationTime(float time, bool reset) {
    post([twin = proxy_, time, reset] { twin->setUVAnimationTime(time, reset); });
}

void Mesh::setUVAnimationManual(bool on) {
    post([twin = proxy_, on] { twin->setUVAnimationManual(on); });
}

void Mesh::setModExtraUVEnabled(bool on) {
    post([twin = proxy_, on] { twin->setModExtraUVEnabled(on); });
}

void Mesh::setHSL(bool on, int hue, int saturation, int lightness, bool variant2D) {
    post([twin = proxy_, on, hue, saturation, lightness, variant2D] {
        twin->setHSL(on, hue, saturation, lightness, variant2D);
    });
}

// The resolved numbers travel with the task, so the twin never has to read the mesh's own specular
// fields.
void Mesh::enableSpecular(bool on, float intensity, float power, Texture2D* texture) {
    // A negative value such as -1 selects the mesh's stored one. Written as a negated test so that
    // NaN, which fails every comparison, falls back too; 0 is kept as a real value.
    if (!(intensity >= 0)) intensity = specularIntensity_;
    if (!(power >= 0)) power = specularPower_;
    post([twin = proxy_, on, intensity, power, texture = twinOf(texture)] {
        twin->enableSpecular(on, intensity, power, texture);
    });
}

// The effect is split: the cube map and its value live in the material, while the switch and the
// reflection texture go to the twin.
void Mesh::enableEnvTex(bool on, TextureCube* environment, Texture2D* reflection, float value) {
    ensureMaterialObj();
    material_->setEnvCubeMap(environment, value);
    post([twin = proxy_, on, reflection = twinOf(reflection)] { twin->enableEnvTex(on, reflection); });
}

void Mesh::setEffectBlendFunc(std::uint32_t src, std::uint32_t dst) {
    post([twin = proxy_, src, dst] { twin->setEffectBlendFunc(src, dst); });
}

// Turns paths into textures and leaves the rest to setColorEffectTextures. A skin that is missing
// or fails to load is logged but not fatal, as the diffuse texture takes its place there. A
// missing template is passed on as null, and logged only if a path was given.
void Mesh::setColorEffect(ShaderState* state, const std::string& skinPath, const std::string& templatePath,
                          const Vec4& colour) {
    TextureCache* cache = TextureCache::getInstance();
    Texture2D* skin = skinPath.empty() ? nullptr : cache->addImage(skinPath);
    if (!skin) logError("ERROR:setColorEffect: skin is empty!");
    Texture2D* tcolorTemplate = templatePath.empty() ? nullptr : cache->addImage(templatePath);
    if (!templatePath.empty() && !tcolorTemplate) logError("template:%s texture is Null", templatePath.c_str());
    setColorEffectTextures(state, skin, tcolorTemplate, colour);
}

void Mesh::setColorEffectTextures(ShaderState* state, Texture2D* skin, Texture2D* tcolorTemplate, const Vec4& colour) {
    Texture2D* diffuse = getDiffuseTexture();
    if (!skin) skin = diffuse;
    // Tests the twin and not the texture, because the twin is what the render thread uses. If
    // neither the skin nor the diffuse texture has one, nothing is posted and the earlier effect
    // stays.
    if (!twinOf(skin)) {
        logError("Mesh SetColorEffect texProxy is nullptr");
        return;
    }
    // The state's release task runs after this one.
    post([twin = proxy_, state, diffuse = twinOf(diffuse), skin = twinOf(skin), tcolorTemplate = twinOf(tcolorTemplate),
          colour = toDmath(colour)] {
        // The program state is taken from the shader state on the render thread, when the task
        // runs. A null state is allowed and passes a null program state.
        twin->setColorEffectTextures(state ? state->getProgramState() : nullptr, diffuse, skin, tcolorTemplate, colour);
    });
}

void Mesh::setCustomEffect(ShaderState* state, const Vec4& colour) {
    // A null state is ignored and does not clear an effect set earlier.
    if (!state) return;
    post([twin = proxy_, state, colour = toDmath(colour)] { twin->setCustomEffect(state->getProgramState(), colour); });
}

// Attaches the mesh to a shadow light or, with null, detaches it. The twin's receiver is set up by
// a task, while the values that can vary per frame follow as records from writeShadowRecords.
void Mesh::setShadowLight(ShadowTexture* light) {
    if (light != shadowLight_) assignRetained(shadowLight_, light);
    // With the kept mask at 0, any nonzero effective mask counts as different in gatherLights,
    // which then raises both of its flags.
    lastLightMask_ = 0;  // the lights are selected again
    dropQuietDraw();
    if (!light) {
        post([twin = proxy_] { twin->removeShadowReceiver(); });
        return;
    }
    const MeshEffectServices& services = meshEffectServices();
    // The services are asked here on the game thread, and the task gets only the resulting values.
    const Vec4 colour = services.shadowColor();
    const FrameBuffer* frameBuffer = light->getFrameBuffer();
    post([twin = proxy_, colour, fade = services.shadowFadeFactor(),
          target = frameBuffer ? frameBuffer->getProxy() : nullptr] {
        const float rgb[3] = {colour.x, colour.y, colour.z};
        twin->setShadowReceiver(rgb, fade, target);
    });
    // Makes the next writeShadowRecords send its values even if they equal those last sent, since
    // the receiver has just been set up anew.
    shadowValuesDue_ = true;
}

// Keeps a light that is already set, so an explicit choice wins over a later default.
void Mesh::setShadowLightIfUnset(ShadowTexture* light) {
    if (!shadowLight_) setShadowLight(light);
}

// Needs a shadow light, which writeFrameChanges checks before the call. Each value is compared
// with the one last sent, so a still scene writes no records here.
void Mesh::writeShadowRecords(const Mat4& transform, std::uint32_t flags) {
    ZQCommandBuffer& buffer = *Director::getInstance()->getCommandBuffer();
    const MeshEffectServices& services = meshEffectServices();
    const Vec4 colour = services.shadowColor();
    const float fade = services.shadowFadeFactor();
    // Alpha is left out of the comparison because the record carries only red, green and blue.
    if (shadowValuesDue_ || colour.x != shadowColorSent_.x || colour.y != shadowColorSent_.y ||
        colour.z != shadowColorSent_.z || fade != shadowFadeSent_) {
        using R = MeshShadowColorRecord;
        if (std::uint8_t* record = beginCommandRecord(buffer, R::kSize, mesh_command::kMeshShadowColor, 1)) {
            writeCommandField(record, R::kProxy, proxy_);
            const float rgb[3] = {colour.x, colour.y, colour.z};
            writeCommandField(record, R::kColor, rgb);
            writeCommandField(record, R::kFade, fade);
        }
        shadowColorSent_ = colour, shadowFadeSent_ = fade;
    }
    const float focus = shadowLight_->getFocusLength();
    if (shadowValuesDue_ || focus != shadowFocusSent_) {
        using R = MeshShadowFocusLengthRecord;
        if (std::uint8_t* record = beginCommandRecord(buffer, R::kSize, mesh_command::kMeshShadowFocusLength, 1)) {
            writeCommandField(record, R::kProxy, proxy_);
            writeCommandField(record, R::kFocusLength, focus);
        }
        shadowFocusSent_ = focus;
    }
    Camera* camera = shadowLight_->getLightCamera();
    // The matrix depends on both the light camera and the mesh's transform, so it is sent when the
    // camera was refitted this frame, when either of the two low flag bits is set, or when all
    // values are due. Flags of 4 alone would not send it. Without a light camera there is no
    // matrix to send.
    if (camera && (shadowValuesDue_ || shadowLight_->refittedThisFrame() || (flags & 0x3))) {
        using R = MeshShadowMatrixRecord;
        if (std::uint8_t* record = beginCommandRecord(buffer, R::kSize, mesh_command::kMeshShadowMatrix, 1)) {
            writeCommandField(record, R::kProxy, proxy_);
            // The product applies the mesh's transform first and the light camera's
            // view-projection second, taking mesh positions straight to the light's clip space.
            const Mat4 pvm = camera->getViewProjectionMatrix() * transform;
            writeCommandField(record, R::kMatrix, pvm.m);
        }
    }
    // Cleared last, since all three tests above read it; clearing it earlier would hold back the
    // records that follow.
    shadowValuesDue_ = false;
}

// Writes into the command buffer where the other setters post a task, so the switch keeps its
// place among the draw records.
void Mesh::setCastShadow(bool on) {
    ZQCommandBuffer& buffer = *Director::getInstance()->getCommandBuffer();
    // Registered once per process, before the first such record.
    static bool registered = false;
    // The result is kept as the flag, so if the registration could not be written the next call
    // tries again.
    if (!registered)
        registered = writeRegistrationRecord(buffer, mesh_command::kMeshCastShadow, &RCMD_MeshCastShadow_impl);
    using R = MeshCastShadowRecord;
    if (std::uint8_t* record = beginCommandRecord(buffer, R::kSize, mesh_command::kMeshCastShadow, 0)) {
        writeCommandField(record, R::kProxy, proxy_);
        record[R::kOn] = on ? 1 : 0;
    }
}

// Nothing is posted to the twin: the material is created if needed and takes all the values.
void Mesh::setOutlineEffect(bool on, float width, const Rgba8& colour, bool depthTest, bool keepDisplayWidth,
                            std::uint8_t type) {
    ensureMaterialObj();
    material_->setOutlineEffect(on, width, colour, depthTest, keepDisplayWidth, type);
}

// On and off take different paths: switching on creates the material if needed, switching off
// never does, as a mesh without one has no ground shadow to remove.
void Mesh::setGroundShadow(bool on, float height, std::int16_t offsetX, std::int16_t offsetZ) {
    if (!on) {
        // Placeholder colour and direction for the shared setter, which wants both even when
        // switching off.
        static const float kWhite[4] = {1, 1, 1, 1}, kUp[3] = {0, 0, 1};
        if (material_) material_->setGroundShadow(false, kWhite, kUp, height, offsetX, offsetZ);
        return;
    }
    ensureMaterialObj();
    const MeshEffectServices& services = meshEffectServices();
    const Vec4 shadow = services.shadowColor();
    const float colour[4] = {shadow.x, shadow.y, shadow.z, shadow.w};
    // Without a directional global light the shadow falls along (-1, -1, -1), normalised to about
    // -0.577 on each axis.
    const Vec3 dir = services.globalLightDirection().value_or(Vec3{-1, -1, -1}).normalized();
    const float lightDir[3] = {dir.x, dir.y, dir.z};
    // FLT_MIN, the smallest positive normal float, is the signal for the services' height. It is
    // compared exactly, so 0 and negative heights are used as given.
    if (height == FLT_MIN) height = services.groundShadowHeight();
    material_->setGroundShadow(true, colour, lightDir, height, offsetX, offsetZ);
}

// Updates a running effect and never creates a material. Colour and direction go to both the
// material and the twin, the height to the twin alone.
void Mesh::updateGroundShadowParams(const Vec4& colour, const Vec3& lightDir, float height) {
    if (material_) {
        const float shadow[4] = {colour.x, colour.y, colour.z, colour.w}, dir[3] = {lightDir.x, lightDir.y, lightDir.z};
        material_->updateGroundShadowLight(shadow, dir);
    }
    post([twin = proxy_, colour = toDmath(colour), lightDir, height] {
        twin->updateGroundShadowUniforms(colour, lightDir, height);
    });
}

void Mesh::setNoOutline(bool on) {
    post([twin = proxy_, on] { twin->setNoOutline(on); });
}

// The texture may be null and then arrives as a null twin; the switch is passed separately, so on
// without a texture is possible.
void Mesh::enableBloom(bool on, Texture2D* texture) {
    post([twin = proxy_, on, texture = twinOf(texture)] { twin->enableBloom(on, texture); });
}

void Mesh::enableBloomMask(bool on) {
    post([twin = proxy_, on] { twin->enableBloomMask(on); });
}

}  // namespace engine
