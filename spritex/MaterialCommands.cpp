// The render-thread handlers of the 2D material records (144 to 147) and of the shader sprite's
// draw (95): holder chains, variant programs from the program cache, uniforms and the passes.
#include <cstring>
#include <utility>

#include "engine/2d/Node.h"
#include "engine/base/CommandBufferRecord.h"
#include "engine/base/CommandHandlers.h"
#include "engine/base/Log.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/RenderQueues.h"
#include "engine/renderer/ShaderCodeContainer.h"
#include "engine/renderer/ShaderState.h"
#include "engine/renderer/TColorManager.h"
#include "engine/renderer/TColorUniforms.h"
#include "engine/renderer/Texture2DProxy.h"
#include "spritex/MaterialRecords.h"
#include "spritex/MaterialShaderVariant.h"
#include "spritex/ShaderSpriteProxy.h"

namespace engine {

namespace {

using B = MaterialBlock;



GLProgramState* defaultState(bool etc) {
    return GLProgramState::getOrCreateWithGLProgramName(etc ? program_key::kETCPositionTextureColor_noMVP
                                                            : program_key::kPositionTextureColor_noMVP);
}


// The first pass keeps its state in the twin, a chained pass in its holder. drawWithMaterials asks
// the holder first and falls back to the twin.
void installState(ShaderSpriteProxy& twin, MaterialHolderRT2D& holder, bool chained, GLProgramState* state) {
    if (chained)
        holder.setProgramState(state);
    else
        twin.setGLProgramState(state);
}

// Builds the program state of a pass whose flags ask for more than the stock program. The key made
// from the input finds the program in the cache; changed is true when the holder's code copy has
// caught up with its container, so that the program under the same key is made again. Without a
// program it returns before anything is installed.
void buildVariant(ShaderSpriteProxy& twin, MaterialHolderRT2D& holder, bool chained, const std::uint8_t* block,
                  const MaterialVariantInput& in, bool changed) {
    const std::string key = materialVariantKey(in);
    GLProgram* program = cachedVariantProgram(key, changed, [&] { return assembleMaterialSources(in); });
    if (!program) return;
    // Effect values are uniforms of one material, so a variant with effects gets a state of its
    // own. Without effects the state belonging to the program is shared.
    GLProgramState* state = materialVariantHasEffects(in) ? GLProgramState::create(program)
                                                          : GLProgramState::getOrCreateWithGLProgram(program);
    const std::uint32_t flags = in.flags;
    // The matrix is read in place as floats, so its offset in the block has to stay aligned for
    // them. It is left out when the TColor flag is set as well.
    if ((flags & kEffectSimplePal) && !(flags & kEffectTColor))
        state->setUniformMat4("u_T_ColorR", reinterpret_cast<const float*>(block + B::kSimplePal));
    // Blur values are written only here, when the state is built, and not in
    // refreshEffectUniforms. That is why MaterialObj2D::setBlur marks the material dirty even for
    // a mere change of radius.
    if (flags & kEffectBlur) {
        state->setUniformFloat("blurRadius", readCommandField<float>(block, B::kBlurRadius));
        state->setUniformFloat("sampleNum", readCommandField<float>(block, B::kBlurSamples));
    }
    if (flags & kEffectRepeat) {
        state->setUniformInt("u_repeatType", readCommandField<std::int32_t>(block, B::kRepeatType));
        holder.skipCopy = 1;
    }
    installState(twin, holder, chained, state);
    // The container's uniforms are copied after the blur and repeat values above; u_Bloom and
    // u_hsl come later still, from refreshEffectUniforms.
    if (holder.codeTwin && holder.codeTwin->getProgramState()) holder.codeTwin->getProgramState()->copyUniformsTo(state);
}

// Runs for records without a rebuild too, so a new light level or hue reaches the existing state
// without another program. Light level 12 gives (12 - 8) * 0.125 = 0.5, level 0 gives -1 and level
// 16 gives 1. The three HSL values lie two bytes apart; hue 180 becomes 0.5 and saturation 50
// becomes 0.5.
void refreshEffectUniforms(GLProgramState* state, std::uint32_t flags, const std::uint8_t* block) {
    if (!state) return;
    if (flags & kEffectLight)
        state->setUniformFloat("u_Bloom", float(readCommandField<std::int32_t>(block, B::kLight) - 8) * 0.125f);
    if (flags & kEffectHSL)
        state->setUniformVec3("u_hsl", float(readCommandField<std::int16_t>(block, B::kHue)) / 360.0f,
                              float(readCommandField<std::int16_t>(block, B::kHue + 2)) / 100.0f,
                              float(readCommandField<std::int16_t>(block, B::kHue + 4)) / 100.0f);
}

// Fills one holder from a material block. An unchained record fills the head and drops the chain
// behind it; a chained one appends a new holder at the end. The records of a sprite therefore have
// to come head first, then pass by pass. The program is chosen again only on a rebuild, while
// parameters and effect uniforms are taken from every block.
void transferMaterialObjParamToRT(ShaderSpriteProxy& twin, bool chained, const std::uint8_t* block, bool rebuild) {
    MaterialHolderRT2D* holder = &twin.holder();
    if (chained) {
        auto added = std::make_unique<MaterialHolderRT2D>();
        added->command = std::make_unique<TrianglesCommand>();
        // The raw pointer is taken before the move, which leaves added empty. A new holder has no
        // program yet, so it is built whatever the record says.
        holder = added.get();
        twin.holder().last()->next = std::move(added);
        rebuild = true;
    } else {
        holder->next.reset();
    }
    holder->materialId = readCommandField<std::uint32_t>(block, B::kObjectId);
    holder->params = readMaterialParams(block);
    holder->batchByMaterial = block[B::kSharing] != 0;
    const bool codeUpdated = holder->adoptCodeTwin(readCommandField<ShaderCodeContainerProxy*>(block, B::kCodeTwin));

    const Texture2DProxy* texture = twin.getTextureProxy();
    MaterialVariantInput in;
    in.flags = readCommandField<std::uint32_t>(block, B::kFlags);
    // Without a texture both texture properties count as false.
    in.etc = texture && texture->isETC();
    in.premultiplied = texture && texture->hasPremultipliedAlpha();
    in.revertAlpha = TColorManager::getInstance()->isRevertPremultipliedAlpha();
    in.blurSamples = readCommandField<float>(block, B::kBlurSamples);
    in.code = holder->codeTwin;

    // Values 0 and 1 have no bit above the lowest, so no effect is asked for and the stock program
    // for the texture's format is enough. On a rebuild the head's own state is cleared first, else
    // drawWithMaterials would go on preferring it to the twin's.
    if (in.flags < 2) {
        if (rebuild) {
            holder->setProgramState(nullptr);
            holder->skipCopy = 0;
        }
        GLProgramState* state = defaultState(in.etc);
        if (chained)
            holder->setProgramState(state);
        else
            twin.setGLProgramState(state);
        return;
    }
    if (rebuild && (in.flags & kEffectCustomShader)) {
        auto* shader = readCommandField<ShaderState*>(block, B::kCustomShader);
        GLProgramState* state = shader ? shader->getProgramState() : nullptr;
        const bool batchDraw = holder->params.batchDraw != 0;
        // With sharing on and batch drawing off, the state is cloned so that this pass's uniforms
        // stay apart from the shader's other users; with batch drawing on, the shader's own state
        // is used. Batching by material is left for the case where both are off.
        if (block[B::kSharing] != 0) {
            if (state && !batchDraw) state = state->clone();
            holder->batchByMaterial = 0;
        } else {
            holder->batchByMaterial = !batchDraw;
        }
        holder->setProgramState(state);
        holder->skipCopy = !batchDraw;
        // The head's custom state is put into the holder and the twin alike, so both ways of
        // looking it up give the same one.
        if (!chained) twin.setGLProgramState(state);
    } else if (rebuild) {
        // The old state is cleared before the build, so a build that yields no program does not
        // leave the pass holding the state of the previous variant. skipCopy goes back to 0 here
        // because buildVariant only ever sets it, for repeat.
        holder->setProgramState(nullptr);
        holder->skipCopy = 0;
        if (!chained) twin.setGLProgramState(nullptr);
        buildVariant(twin, *holder, chained, block, in, codeUpdated);
    }
    refreshEffectUniforms(chained ? holder->programState : twin.getGLProgramState(), in.flags, block);
}

// The program state records 145 to 147 write into: the last holder's for a chained record,
// else the own holder's or the twin's.
GLProgramState* targetState(ShaderSpriteProxy& twin, bool chained) {
    // A chained record means the last holder, so it has to follow the material record of its pass
    // before the next pass is appended.
    if (chained) return twin.holder().last()->programState;
    return twin.holder().programState ? twin.holder().programState : twin.getGLProgramState();
}

// Like the other handlers here, answers the record's size even when there is no twin, so that the
// reader can step to the next record.
std::uint32_t materialRecord(const std::uint8_t* record) {
    using R = MaterialRecord;
    if (auto* twin = readCommandField<ShaderSpriteProxy*>(record, R::kTwin))
        transferMaterialObjParamToRT(*twin, readCommandField<std::uint32_t>(record, R::kChained) != 0,
                                     record + R::kBlock, record[R::kRebuild] != 0);
    return R::kSize;
}

std::uint32_t tcolorRecord(const std::uint8_t* record) {
    using R = TColorParamRecord;
    auto* twin = readCommandField<ShaderSpriteProxy*>(record, R::kTwin);
    GLProgramState* state = twin ? targetState(*twin, record[R::kChained] != 0) : nullptr;
    if (!state) return R::kSize;
    TColorMatrices matrices;
    // Copied out bytewise, as a record gives no promise about the alignment of its matrices.
    std::memcpy(&matrices, record + R::kMatrices, sizeof matrices);
    setTColorUniforms(state, matrices);
    auto* mask = readCommandField<Texture2DProxy*>(record, R::kTexture);
    // Without a mask the sprite's own texture is bound to the sampler, and u_USE_T_Color 0 tells
    // the shader that there is no mask.
    state->setUniformTexture("u_T_colorTex", mask ? mask : twin->getTextureProxy());
    state->setUniformInt("u_isTptTexETC1", mask && mask->isETC() ? 1 : 0);
    state->setUniformInt("u_USE_T_Color", mask ? 1 : 0);
    return R::kSize;
}

std::uint32_t palTextureRecord(const std::uint8_t* record) {
    using R = MaterialTargetRecord;
    auto* twin = readCommandField<ShaderSpriteProxy*>(record, R::kTwin);
    GLProgramState* state = twin ? targetState(*twin, readCommandField<std::uint32_t>(record, R::kChained) != 0) : nullptr;
    if (!state) return R::kSize;
    auto* palette = readCommandField<Texture2DProxy*>(record, R::kTarget);
    // The sprite's own texture stands in when the record names no palette.
    state->setUniformTexture("u_zq2d_palTex", palette ? palette : twin->getTextureProxy());
    return R::kSize;
}

std::uint32_t uniformsRecord(const std::uint8_t* record) {
    using R = MaterialTargetRecord;
    auto* twin = readCommandField<ShaderSpriteProxy*>(record, R::kTwin);
    auto* source = readCommandField<ShaderState*>(record, R::kTarget);
    GLProgramState* state = twin ? targetState(*twin, readCommandField<std::uint32_t>(record, R::kChained) != 0) : nullptr;
    // The values are copied once; later changes to the source need another record.
    if (state && source && source->getProgramState()) source->getProgramState()->copyUniformsTo(state);
    return R::kSize;
}

std::uint32_t shaderSpriteDraw(const std::uint8_t* record) {
    if (auto* twin = readCommandField<ShaderSpriteProxy*>(record, ShaderSpriteDrawRecord::kTwin))
        twin->drawWithMaterials(record);
    return ShaderSpriteDrawRecord::kSize;
}

void installMaterialCommandHandlers() {
    installCommandHandler(ShaderSpriteDrawRecord::kId, shaderSpriteDraw);
    installCommandHandler(MaterialRecord::kId, materialRecord);
    installCommandHandler(TColorParamRecord::kId, tcolorRecord);
    installCommandHandler(MaterialTargetRecord::kPalTextureId, palTextureRecord);
    installCommandHandler(MaterialTargetRecord::kUniformsId, uniformsRecord);
}

// The global effect manager's stencil-write path, least form: the draw writes the stencil buffer.
void addStencilWriteCommand(RenderQueues& queues, TrianglesCommand* command, RenderCommandSink* canvas) {
    // The flag is set before the command is queued, on the canvas when there is one and else on
    // the frame's queues.
    command->setStencilBufferFlag(1);
    if (canvas)
        canvas->addCommand(command);
    else
        queues.addCommand(command);
}

MaterialRenderState renderStateOf(const MaterialParamData2D& p) {
    MaterialRenderState state;
    state.flags = p.stateFlags;
    state.blendSrc = p.blendSrc, state.blendDst = p.blendDst;
    state.blendEquationType = p.blendEquation;
    state.blend = p.blendEnabled, state.depthTest = p.depthTestEnabled, state.depthWrite = p.forceDepthWrite;
    return state;
}

}  // namespace

void ensureMaterialCommandHandlers() { installCommandHandlersOnce(&installMaterialCommandHandlers); }

// Draws the sprite once per holder of the chain, head first, all passes sharing its texture,
// triangles and transform. Each pass picks its program state and command, is set up from its
// holder's parameters and is then queued. Without a texture that has a GL name nothing is drawn.
void ShaderSpriteProxy::drawWithMaterials(const std::uint8_t* record) {
    using R = ShaderSpriteDrawRecord;
    Texture2DProxy* texture = getTextureProxy();
    if (!texture || texture->getName() == 0) return;
    // Has to come before the first use of triangles(), which every pass below reads.
    selectTriangles();
    auto* canvas = readCommandField<RenderCommandSink*>(record, R::kCanvas);
    const float globalZ = readCommandField<float>(record, R::kGlobalZ);
    const auto key = readCommandField<std::uint32_t>(record, R::kDrawOrderKey);
    dmath::Mat4 transform;
    std::memcpy(transform.m.data(), record + R::kTransform, 64);
    const auto flags = readCommandField<std::uint32_t>(record, R::kFlags);
    const bool transformChanged = record[R::kTransformChanged] != 0;
    // A draw with a colour of its own uses throwaway commands, so recolouring the vertices leaves
    // the sprite's lasting commands as they are.
    const bool temporary = record[R::kColorPresent] != 0;
    const bool keyed = flags & (visit_flag::kDepthSorted | visit_flag::kSharedKey);
    RenderQueues* queues = RenderQueues::getInstance();
    bool first = true;
    for (MaterialHolderRT2D* holder = &holder_; holder; holder = holder->next.get(), first = false) {
        // A chained pass without a state of its own draws with the twin's.
        GLProgramState* state = holder->programState ? holder->programState : getGLProgramState();
        if (!state) {
            // The exchange stands last in the condition, so the pass is marked as reported only
            // when the message is really written. MaterialHolderRT2D::reset clears the mark.
            if (sprite && !getTexturePath().empty() && !std::exchange(holder->reportedNoProgram, true))
                logError("ShaderSpriteMatObj should not exist empty programState, you should check whose tex:%s Sprite",
                         getTexturePath().c_str());
            continue;
        }
        const MaterialParamData2D& p = holder->params;
        // The head uses the twin's command; a chained pass uses the one made together with its
        // holder.
        TrianglesCommand* command = temporary ? new TrianglesCommand() : first ? &this->command() : holder->command.get();
        if (!command) continue;
        if (transformChanged) command->setModelViewChanged();
        command->setStencilBufferFlag(p.stencilBuffer);
        command->setSkipCopy(holder->skipCopy != 0);
        if (holder->batchByMaterial) {
            command->initWithMaterial(globalZ, {{p.blendSrc, p.blendDst}, holder->materialId}, texture, state,
                                      triangles(), transform, flags);
            // Gives the temporary command its own vertices before setVerticesColor writes to them;
            // the other branch gets its copy from initWithCopy.
            if (temporary) command->cloneTriangles();
        } else if (temporary) {
            command->initWithCopy(globalZ, texture, state, p.blendSrc, p.blendDst, triangles(), transform, flags);
        } else {
            command->init(globalZ, texture, state, p.blendSrc, p.blendDst, triangles(), transform, flags);
        }
        if (temporary) {
            command->setVerticesColor(readCommandField<std::uint32_t>(record, R::kColor));
            // The renderer deletes the command after the frame and releases the owner it was given.
            if (first) retain();
            queues->addTempCommand(command, first ? this : nullptr);
        }
        // Depth, 3D flag and transparency are set after the init calls, so that those cannot
        // overwrite them.
        if (keyed) command->setDepth(key);
        // A pass forced into the 3D queue is sorted by the draw order key even when the visit
        // flags did not ask for it.
        if (p.force3DQueue) {
            command->set3D(true);
            command->setTransparent(p.transparent != 0);
            command->setDepth(key);
        }
        const MaterialRenderState renderState = renderStateOf(p);
        // The begin and end commands have to enclose the draw in the same queue, so both hang on
        // the same stateFlags test and get the same canvas and state. Nothing may be queued
        // between them but this pass.
        if (p.stateFlags) queues->addBlendEquationBegin(command, canvas, renderState);
        if (p.stencilBuffer)
            addStencilWriteCommand(*queues, command, canvas);
        else if (canvas)
            canvas->addCommand(command);
        else
            queues->addCommand(command);
        if (p.stateFlags) queues->addBlendEquationEnd(command, canvas, renderState);
    }
    // Every pass has copied the vertices by now.
    if (!temporary) triangles().verticesChanged = false;
}

}  // namespace engine
