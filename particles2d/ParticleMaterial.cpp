// Record 149 on the render thread: the twin's material holder chain, the particle program
// variant of the material's effects (from the program cache or assembled from the default
// program's sources) and its HSL and simple-palette uniforms.
#include <memory>
#include <string>

#include "engine/base/CommandBufferRecord.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/QuadCommand.h"
#include "engine/renderer/ShaderCodeContainer.h"
#include "engine/renderer/ShaderSources.h"
#include "engine/renderer/ShaderState.h"
#include "engine/renderer/Texture2DProxy.h"
#include "engine/base/Log.h"
#include "particles2d/ParticleMaterialVariant.h"
#include "particles2d/ParticleSystemProxy.h"
#include "spritex/MaterialRecords.h"
#include "spritex/MaterialShaderVariant.h"

namespace engine {

namespace {

using B = MaterialBlock;


// Writes the uniforms of the effects that are switched on; a null state is ignored. The values are
// signed 16-bit integers lying two bytes apart: a first value of 180 becomes 0.5, and 50 in either
// of the next two also becomes 0.5.
void setEffectUniforms(GLProgramState* state, const ParticleVariantInput& in, const std::uint8_t* block) {
    if (!state) return;
    if (in.hsl)
        state->setUniformVec3("u_hsl", float(readCommandField<std::int16_t>(block, B::kHue)) / 360.0f,
                              float(readCommandField<std::int16_t>(block, B::kHue + 2)) / 100.0f,
                              float(readCommandField<std::int16_t>(block, B::kHue + 4)) / 100.0f);
    if (in.simplePal) state->setUniformMat4("u_T_ColorR", reinterpret_cast<const float*>(block + B::kSimplePal));
}

}  // namespace

// Applies one material to the holder chain. An unchained record refills the head and cuts off the
// rest, and each chained one adds a holder at the end, so the unchained record has to come first.
void ParticleSystemProxy::transferMaterialObjParamToRT(bool chained, const std::uint8_t* block, bool shaderChanged) {
    if (!materialHolder_) {
        materialHolder_ = std::make_unique<MaterialHolderRT2D>();
        materialHolder_->reset();
    }
    MaterialHolderRT2D* target = materialHolder_.get();
    bool select = shaderChanged;
    if (chained) {
        auto added = std::make_unique<MaterialHolderRT2D>();
        added->command = std::make_unique<QuadCommand>();
        target = added.get();
        // The holder moves into the chain but stays at the same address, so target remains valid.
        materialHolder_->last()->next = std::move(added);
        // A new holder has no program chosen for it yet, whatever the record says about changes.
        select = true;
    } else {
        materialHolder_->next.reset();
    }
    target->params = readMaterialParams(block);
    bool codeChanged = false;
    if (auto* code = readCommandField<ShaderCodeContainerProxy*>(block, B::kCodeTwin))
        codeChanged = target->adoptCodeTwin(code);

    // The head's program is set on the system twin itself, a chained one on its own holder.
    auto install = [&](GLProgramState* state) {
        if (chained)
            target->setProgramState(state);
        else
            setGLProgramState(state);
    };
    ParticleVariantInput in;
    const std::uint32_t flags = readCommandField<std::uint32_t>(block, B::kFlags);
    // Without a texture twin both flags are false, which selects the variant for textures that are
    // not premultiplied.
    in.etc = textureProxy_ && textureProxy_->isETC();
    in.premultiplied = textureProxy_ && textureProxy_->hasPremultipliedAlpha();
    in.hsl = flags & kEffectHSL;
    in.simplePal = flags & kEffectSimplePal;
    in.code = target->codeTwin;
    // With no effect bit set a stock program is enough, and there are no effect uniforms to write.
    if ((flags & ~std::uint32_t(kEffectNone)) == 0) {
        install(GLProgramState::getOrCreateWithGLProgramName(in.etc ? program_key::kETCPositionTextureColor_noMVP
                                                                    : program_key::kPositionTextureColor_noMVP));
        return;
    }
    // When nothing is selected below, the uniforms go to the state already in use.
    GLProgramState* current = chained ? target->programState : getGLProgramState();
    if (select && (flags & kEffectCustomShader)) {
        auto* shader = readCommandField<ShaderState*>(block, B::kCustomShader);
        target->setProgramState(shader ? shader->getProgramState() : nullptr);
        current = target->programState;
    } else if (select) {
        const std::string key = particleVariantKey(in);
        // The sources are passed as a callable, so the cache decides whether they are built.
        // Without a program the current state stays.
        if (GLProgram* program = cachedVariantProgram(key, codeChanged, [&] { return assembleParticleSources(in); })) {
            // HSL and palette values differ from material to material, so these variants get a
            // state of their own. In a shared state one system would overwrite the u_hsl of
            // another.
            current = in.hsl || in.simplePal ? GLProgramState::create(program)
                                             : GLProgramState::getOrCreateWithGLProgram(program);
            install(current);
        }
    }
    setEffectUniforms(current, in, block);
}

}  // namespace engine
