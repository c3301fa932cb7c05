/*
 * Turns label draw records into queued custom commands and issues their GL draws. The handler
 * reads the twin pointer from a record and passes the record to that twin, which copies its fields
 * into members and queues a command whose callback later runs onDraw. The program is chosen
 * separately from the effect and flags, and its cached uniform locations serve both the shadow
 * pass and the main pass. The atlas list is shared by the two passes, so both draw the same quads.
 */
#include "text/LabelProxy.h"

#include <cstring>

#include "engine/2d/GroupRenderNodeCommands.h"
#include "engine/base/CommandBufferRecord.h"
#include "engine/base/CommandHandlers.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/RenderQueues.h"
#include "engine/renderer/TextureAtlasProxy.h"
#include "platform/ByteCopy.h"
#include "text/LabelRecords.h"

namespace engine {

namespace {

void installLabelCommandHandler() { installCommandHandler(LabelDrawRecord::kId, &RCMD_LabelDraw_impl); }

// Copies bytes instead of casting the pointer, so the record address need not be aligned for
// floats.
Color4F readColour(const std::uint8_t* record, std::uint32_t offset) {
    Color4F c;
    std::memcpy(&c, record + offset, sizeof c);
    return c;
}

}  // namespace

void ensureLabelCommandHandler() { installCommandHandlersOnce(&installLabelCommandHandler); }

void LabelProxy::setShaderChoice(int effect, bool useA8Shader, bool useDistanceField, bool shadowEnabled) {
    effect_ = effect;
    useA8Shader_ = useA8Shader;
    useDistanceField_ = useDistanceField;
    shadowEnabled_ = shadowEnabled;
    updateShaderProgram();
}

// Picks the program from the stored choice: effect 0 with useDistanceField_ false and useA8Shader_
// true gives kLabel and also looks up u_useShadow. An effect other than 0, 1 or 3 returns early
// and leaves the current program and locations as they were.
void LabelProxy::updateShaderProgram() {
    namespace key = program_key;
    const char* name = nullptr;
    bool lookUpShadow = false, lookUpEffect = false;
    switch (effect_) {
    case 0:
        if (useDistanceField_) {
            name = key::kLabelDFNormal;
        } else if (useA8Shader_) {
            name = key::kLabel;
            lookUpShadow = true;
        } else {
            // The shadow pass draws the same quads under a second matrix, so a label with a shadow
            // gets the program that isn't the noMVP one.
            name = shadowEnabled_ ? key::kPositionTextureColor : key::kPositionTextureColor_noMVP;
        }
        break;
    case 1:
        name = key::kLabelOutline;
        lookUpShadow = true;
        break;
    case 3:
        if (!useDistanceField_) return;
        name = key::kLabelDFGlow;
        lookUpEffect = true;
        break;
    default:
        return;
    }
    // Uniform locations belong to one linked program, so the new state has to be set before they
    // are queried below.
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(name));
    GLProgram* program = getGLProgram();
    if (!program) return;
    if (lookUpShadow) useShadowLocation_ = program->getUniformLocation("u_useShadow");
    if (lookUpEffect) effectColorLocation_ = program->getUniformLocation("u_effectColor");
    textColorLocation_ = program->getUniformLocation("u_textColor");
}

void LabelProxy::addDrawCommand(const std::uint8_t* record) {
    using R = LabelDrawRecord;
    blendSrc_ = readCommandField<std::uint32_t>(record, R::kBlendSrc);
    blendDst_ = readCommandField<std::uint32_t>(record, R::kBlendDst);
    textColor_ = readColour(record, R::kTextColor);
    shadowColor_ = readColour(record, R::kShadowColor);
    effectColor_ = readColour(record, R::kEffectColor);
    labelType_ = static_cast<int>(readCommandField<std::uint32_t>(record, R::kLabelType));
    std::memcpy(shadowTransform_.m.data(), record + R::kShadowTransform, 64);
    shadowEnabled_ = record[R::kShadow] != 0;
    const auto count = readCommandField<std::uint32_t>(record, R::kAtlasCount);
    atlases_.resize(count);
    // The list starts at offset 220, which is not a multiple of 8, so pointers in a record that
    // starts on an 8-byte boundary are misaligned and must be copied as bytes. Three pages copy 24
    // bytes and end at 244; the resize above must come first to make room.
    copyBytes(atlases_.data(), record + R::kAtlases, count * sizeof(void*));
    dmath::Mat4 transform;
    std::memcpy(transform.m.data(), record + R::kTransform, 64);
    const auto flags = readCommandField<std::uint32_t>(record, R::kFlags);
    CustomCommand* command = &command_;
    // command_ holds a single matrix and callback, so a separate draw that reused it would
    // overwrite those of the label's other draw.
    if (record[R::kSeparate]) {
        // The keep-alive task of this pass took the reference the queues give back.
        command = new CustomCommand();
        RenderQueues::getInstance()->addTempCommand(command, this);
    }
    command->init(readCommandField<float>(record, R::kGlobalZ), transform, flags);
    // Only the matrix is captured by value; colours, blend factors and atlases are read from the
    // twin when the callback runs, so the twin must still exist then.
    command->func = [this, transform] { onDraw(transform); };
    applyDrawOrderKey(*command, flags, readCommandField<std::uint32_t>(record, R::kOrderKey));
    RenderQueues::getInstance()->addCommand(command);
}

void LabelProxy::drawAtlases() {
    for (TextureAtlasProxy* atlas : atlases_)
        if (atlas) atlas->drawQuads();
}

void LabelProxy::onDraw(const dmath::Mat4& transform) {
    GLProgram* program = getGLProgram();
    if (!program) return;
    program->use();
    GL::blendFunc(blendSrc_, blendDst_);
    // The shadow goes first so that the text is blended over it. It leaves its own matrix in the
    // program, which is why the builtins are set again afterwards.
    if (shadowEnabled_) onDrawShadow(program, shadowColor_);
    program->setUniformsForBuiltins(transform);
    if (labelType_ == 0) {
        if (effect_ == 0) {
            program->setUniformLocationWith4f(textColorLocation_, textColor_.r, textColor_.g, textColor_.b, textColor_.a);
            // Uniform values persist in a program, so the 1 set by the shadow pass must be put
            // back to 0 before the text is drawn.
            program->setUniformLocationWith1i(useShadowLocation_, 0);
        } else if (effect_ == 1) {
            program->setUniformLocationWith1i(useShadowLocation_, 0);
        } else if (effect_ == 3) {
            program->setUniformLocationWith4f(effectColorLocation_, effectColor_.r, effectColor_.g, effectColor_.b,
                                              effectColor_.a);
        }
    }
    drawAtlases();
}

// Borrows the text colour uniform for the shadow colour and draws the atlases under
// shadowTransform_. Label types other than 0 get no shadow pass.
void LabelProxy::onDrawShadow(GLProgram* program, const Color4F& colour) {
    if (labelType_ != 0) return;
    program->setUniformLocationWith4f(textColorLocation_, colour.r, colour.g, colour.b, colour.a);
    if (effect_ == 0 || effect_ == 1) program->setUniformLocationWith1i(useShadowLocation_, 1);
    program->setUniformsForBuiltins(shadowTransform_);
    drawAtlases();
}

// The size comes from the record's own page count and is returned even when the twin pointer is
// null: two pages give 220 + 2 * 8 = 236 bytes.
std::uint32_t RCMD_LabelDraw_impl(const std::uint8_t* record) {
    using R = LabelDrawRecord;
    const auto count = readCommandField<std::uint32_t>(record, R::kAtlasCount);
    if (auto* twin = readCommandField<LabelProxy*>(record, R::kProxy)) twin->addDrawCommand(record);
    return R::sizeFor(count);
}

}  // namespace engine
