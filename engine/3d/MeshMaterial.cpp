// The material of a mesh on the game side: installing and removing it, and the setters that
// make one on demand.
#include "engine/3d/MaterialObj.h"
#include "engine/3d/Mesh.h"
#include "engine/3d/MeshProxy.h"
#include "engine/3d/Pass.h"
#include "engine/base/Log.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/ShaderState.h"

namespace engine {

namespace {

// Each closure below copies the pointers and flags it needs and none captures the mesh itself,
// since a task runs after the posting call has returned.
void post(std::function<void()> task) { ThreadTaskManager::getInstance()->postRenderTask(std::move(task)); }

// The warning line of one special entry of a replaced material's chain, or null.
const char* specialEntryText(std::uint32_t flags) {
    // The first matching bit decides: an entry flagged as both outline and ground shadow is
    // reported as an outline only.
    if (flags & MaterialObj::kTypeOutline) return "Type: Outline;You should SetMaterialObj before SetOutlineEffect!;\n";
    if (flags & MaterialObj::kTypeGroundShadow) return "Type: CastShadow;You should SetMaterialObj before SetCastShadow!;\n";
    if (flags & MaterialObj::kTypeSimpleShader)
        return "Type: SimpleShader;You should SetMaterialObj before use SimpleShader!;\n";
    return nullptr;
}

}  // namespace

// Swaps the material on the game side at once and brings the twin up to date through a render
// task.
void Mesh::setMaterialObj(MaterialObj* material) {
    // Compared before material_ is overwritten. Setting the same material again still logs the
    // warnings, but ends at the differs test with its reference count unchanged.
    const bool differs = material != material_;
    // Retained before the old one is released: if both are the same object, releasing first could
    // drop its last reference.
    if (material) material->retain();
    if (material_) {
        // The walk begins behind the head, so the head's own flags are not looked at.
        for (MaterialObj* entry = material_->getNext(); entry; entry = entry->getNext()) {
            const char* text = entry->getTypeFlags() > 1 ? specialEntryText(entry->getTypeFlags()) : nullptr;
            if (text)
                logError("WARNING: When your mesh: %s setting new MaterialObj, whose old material has special material:\n%s",
                         name_.c_str(), text);
        }
        material_->release();
    }
    material_ = material;
    if (!differs) return;
    materialSent_ = {};
    dropQuietDraw();
    if (material) {
        // A material whose transparent setting was never enabled takes over the mesh's own flag.
        if (!material->getParams().transparentSettingEnabled) material->syncTransparent(ownTransparent_);
        refreshProxyMaterial();
        return;
    }
    // Without a material the twin falls back to one plain main holder with default parameters. The
    // transparent flag is the value at posting time, and the dirty mark makes the next ordinary
    // draw build a program to match.
    post([twin = proxy_, transparent = ownTransparent_] {
        twin->ensureEffectSettings()->pbrUsed = 0;
        twin->dropFurtherHolders();
        MaterialHolderRT& main = *twin->getMainHolder().material;
        main.reset();
        main.params = MaterialParamData();
        main.params.transparent = transparent ? 1 : 0;
        twin->setDirty(true);
    });
}

// The creation reference goes to autorelease, and the one retained by setMaterialObj keeps the new
// material alive.
void Mesh::ensureMaterialObj() {
    if (material_) return;
    auto* material = new MaterialObj();
    material->autorelease();
    setMaterialObj(material);
}

bool Mesh::isTransparent() const { return material_ ? material_->getParams().transparent != 0 : ownTransparent_; }

// Enabling the setting marks the flag as the material's own, so a later setMaterialObj does not
// sync it from the mesh. ownTransparent_ is not written here.
void Mesh::setTransparent(bool transparent) {
    ensureMaterialObj();
    material_->enableTransparentSetting(true);
    material_->setTransparent(transparent);
}

void Mesh::setCullFaceEnabled(bool enable) {
    ensureMaterialObj();
    material_->setCullFaceEnabled(enable);
}

void Mesh::setCullFaceMode(std::uint8_t mode) {
    ensureMaterialObj();
    material_->setCullFaceMode(mode);
}

void Mesh::setDepthTestEnabled(bool enable) {
    ensureMaterialObj();
    material_->setDepthTestEnabled(enable);
}

void Mesh::setForceDepthWrite(bool enable) {
    ensureMaterialObj();
    material_->setForceDepthWrite(enable);
}

void Mesh::setBlendFunc(std::uint32_t src, std::uint32_t dst, bool keep) {
    ensureMaterialObj();
    material_->setBlendFuncOmitPremultipliedAlpha(keep);
    material_->setBlendFunc(src, dst);
}

void Mesh::enablePriorDraw(std::uint32_t order) {
    ensureMaterialObj();
    material_->enablePriorDraw(order);
}

void Mesh::enableFog(bool enable) {
    ensureMaterialObj();
    material_->enableFog(enable);
}

// Null clears existing code only, so clearing never creates a material.
void Mesh::setCustomShaderCode(ShaderCodeContainer* code) {
    if (code) ensureMaterialObj();
    else if (!material_ || !material_->getCustomShaderCode()) return;
    material_->setCustomShaderCodeContainer(code);
}

// A material with custom code takes the uniforms itself and ends the transfer; otherwise they are
// also copied into the main pass's program state.
void Mesh::transferShaderStateUniforms(ShaderState* state) {
    if (!state) return;
    if (material_) {
        material_->transferShaderStateUniforms(state);
        if (material_->getCustomShaderCode()) return;
    }
    // The state's own release task runs after this one: no reference needed in between.
    post([twin = proxy_, state] {
        // Both states are looked up when the task runs, and nothing is copied if either is null by
        // then.
        GLProgramState* source = state->getProgramState();
        GLProgramState* target = twin->getMainHolder().pass->getGLProgramState();
        if (source && target) source->copyUniformsTo(target);
    });
}

// The holder receives the program state that the main pass has when the task runs, which is null
// before a first program is set.
void Mesh::requestShaderState(ShaderState* holder) {
    if (!holder) return;
    post([twin = proxy_, holder] { holder->setProgramState(twin->getMainHolder().pass->getGLProgramState()); });
}

void Mesh::refreshProxyMaterial() {
    post([twin = proxy_] { twin->setDirty(true); });
}

}  // namespace engine
