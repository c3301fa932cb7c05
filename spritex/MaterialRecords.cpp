/*
 * Packs a material's flags, state and effect values into a fixed block of bytes and reads the
 * blend and state part back out. The writer copies values, so later changes to the material do not
 * reach a block already written; the code twin and custom shader go in as bare pointers. Both
 * functions rely on the same offsets and the same byte order, so they have to change together.
 */
#include "spritex/MaterialRecords.h"

#include "engine/base/CommandBufferRecord.h"
#include "spritex/MaterialObj2D.h"

namespace engine {

// The block must have room for all 140 bytes, as the first step clears that many.
void writeMaterialBlock(uint8_t* block, const MaterialObj2D& material, uint8_t sharing, const void* codeTwin) {
    using B = MaterialBlock;
    // Gives the reserved bytes a fixed value of zero, for example 9 to 11 after the sharing byte
    // and 46 to 47 after the brightness.
    std::memset(block, 0, B::kSize);
    const MaterialParamData2D& p = material.params();
    const MaterialEffectParams& e = material.effects();
    writeCommandField<int32_t>(block, B::kObjectId, material.getID());
    writeCommandField<uint32_t>(block, B::kFlags, material.flags());
    block[B::kSharing] = sharing;
    writeCommandField(block, B::kStateFlags, p.stateFlags);
    writeCommandField(block, B::kBlendSrc, p.blendSrc);
    writeCommandField(block, B::kBlendDst, p.blendDst);
    // The position in this array is the format: readMaterialParams takes the same fields back as
    // b[0] to b[8]. A new entry must be added in both places, and only three reserved bytes remain
    // before kLight.
    const uint8_t bytes[] = {p.blendEquation,    p.stencilBuffer,   p.transparent,       p.force3DQueue, p.blendEnabled,
                             p.depthTestEnabled, p.forceDepthWrite, p.explicitBlendFunc, p.batchDraw};
    std::memcpy(block + B::kBytes, bytes, sizeof bytes);
    writeCommandField(block, B::kLight, e.light);
    writeCommandField(block, B::kHue, e.hue);
    writeCommandField(block, B::kHue + 2, e.saturation);
    writeCommandField(block, B::kHue + 4, e.brightness);
    writeCommandField(block, B::kRepeatType, e.repeatType);
    writeCommandField(block, B::kBlurRadius, e.blurRadius);
    writeCommandField(block, B::kBlurSamples, e.blurSamples);
    const MaterialPalState* pal = material.palStateIfAny();
    // Without palette state or a simple palette the block carries the identity, which leaves a
    // colour unchanged when multiplied.
    const Mat4 simple = pal && pal->simplePal ? *pal->simplePal : Mat4::identity();
    std::memcpy(block + B::kSimplePal, simple.m, sizeof simple.m);
    writeCommandField(block, B::kCodeTwin, codeTwin);
    writeCommandField(block, B::kCustomShader, static_cast<const void*>(material.getCustomShader()));
}

MaterialParamData2D readMaterialParams(const uint8_t* block) {
    using B = MaterialBlock;
    MaterialParamData2D p;
    p.stateFlags = readCommandField<uint32_t>(block, B::kStateFlags);
    p.blendSrc = readCommandField<uint32_t>(block, B::kBlendSrc);
    p.blendDst = readCommandField<uint32_t>(block, B::kBlendDst);
    const uint8_t* b = block + B::kBytes;
    p.blendEquation = b[0], p.stencilBuffer = b[1], p.transparent = b[2], p.force3DQueue = b[3];
    p.blendEnabled = b[4], p.depthTestEnabled = b[5], p.forceDepthWrite = b[6], p.explicitBlendFunc = b[7];
    p.batchDraw = b[8];
    return p;
}

}  // namespace engine
