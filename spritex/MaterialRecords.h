#pragma once
// Layouts of the 2D material records on 64 bits (each pointer takes 8 bytes; later fields move
// by 4 per pointer before them). Ids are registered at run time by their first writer.
#include <cstdint>

namespace engine {

class MaterialObj2D;
struct MaterialParamData2D;

// The material block inside record 144.
struct MaterialBlock {
    static constexpr uint32_t kObjectId = 0;      // int32
    static constexpr uint32_t kFlags = 4;         // uint32 effect flags
    static constexpr uint32_t kSharing = 8;       // uint8, 3 reserved
    static constexpr uint32_t kStateFlags = 12;   // uint32
    static constexpr uint32_t kBlendSrc = 16;     // uint32
    static constexpr uint32_t kBlendDst = 20;     // uint32
    static constexpr uint32_t kBytes = 24;        // 9 uint8: equation, stencil, transparent, force 3D,
                                                  // blend on, depth test, depth write, explicit, batch
    static constexpr uint32_t kLight = 36;        // int32
    static constexpr uint32_t kHue = 40;          // int16 hue, saturation, brightness, 2 reserved
    static constexpr uint32_t kRepeatType = 48;   // int32
    static constexpr uint32_t kBlurRadius = 52;   // float
    static constexpr uint32_t kBlurSamples = 56;  // float
    static constexpr uint32_t kSimplePal = 60;    // 16 floats, column order
    static constexpr uint32_t kCodeTwin = 124;    // code container twin*
    static constexpr uint32_t kCustomShader = 132;  // ShaderState*
    static constexpr uint32_t kSize = 140;
};
static_assert(MaterialBlock::kCustomShader == MaterialBlock::kCodeTwin + sizeof(void*));
static_assert(MaterialBlock::kSize == MaterialBlock::kCustomShader + sizeof(void*));

// id 144: a material of the sprite's chain.
struct MaterialRecord {
    static constexpr uint16_t kId = 144;
    static constexpr uint32_t kTwin = 4;      // ShaderSpriteProxy*
    static constexpr uint32_t kChained = 12;  // uint32
    static constexpr uint32_t kBlock = 16;    // MaterialBlock
    static constexpr uint32_t kRebuild = kBlock + MaterialBlock::kSize;  // uint8, 3 reserved
    static constexpr uint32_t kSize = kRebuild + 4;
};
static_assert(MaterialRecord::kChained == MaterialRecord::kTwin + sizeof(void*));
static_assert(MaterialRecord::kSize == 160 && MaterialRecord::kSize % 4 == 0);

// id 145: T-colour matrices (three 4x4 and three 4-vectors) and the mask texture.
struct TColorParamRecord {
    static constexpr uint16_t kId = 145;
    static constexpr uint32_t kTwin = 4;
    static constexpr uint32_t kMatrices = 12;  // 240 bytes
    static constexpr uint32_t kChained = 252;  // uint8, 3 reserved
    static constexpr uint32_t kTexture = 256;  // Texture2DProxy*
    static constexpr uint32_t kSize = 264;
};
static_assert(TColorParamRecord::kMatrices == TColorParamRecord::kTwin + sizeof(void*));
static_assert(TColorParamRecord::kSize == TColorParamRecord::kTexture + sizeof(void*));

// ids 146 (palette texture) and 147 (uniform source): a target pointer after the chained word.
struct MaterialTargetRecord {
    static constexpr uint16_t kPalTextureId = 146;
    static constexpr uint16_t kUniformsId = 147;
    static constexpr uint32_t kTwin = 4;
    static constexpr uint32_t kChained = 12;  // uint32
    static constexpr uint32_t kTarget = 16;   // Texture2DProxy* or ShaderState*
    static constexpr uint32_t kSize = 24;
};
static_assert(MaterialTargetRecord::kChained == MaterialTargetRecord::kTwin + sizeof(void*));
static_assert(MaterialTargetRecord::kSize == MaterialTargetRecord::kTarget + sizeof(void*));

// Fills a MaterialBlock::kSize block from the material.
void writeMaterialBlock(uint8_t* block, const MaterialObj2D& material, uint8_t sharing, const void* codeTwin);
// The blend and state values of a block (render thread).
MaterialParamData2D readMaterialParams(const uint8_t* block);

}  // namespace engine

namespace engine {

// id 95: one draw of a shader sprite; blend and program come from the material holders.
struct ShaderSpriteDrawRecord {
    static constexpr uint16_t kId = 95;
    static constexpr uint32_t kTwin = 4;              // ShaderSpriteProxy*
    static constexpr uint32_t kCanvas = 12;           // canvas twin or null
    static constexpr uint32_t kGlobalZ = 20;          // float
    static constexpr uint32_t kDrawOrderKey = 24;     // uint32, bit for bit
    static constexpr uint32_t kTransform = 28;        // 16 floats
    static constexpr uint32_t kFlags = 92;            // uint32 visit flags
    static constexpr uint32_t kColor = 96;            // r, g, b, a
    static constexpr uint32_t kTransformChanged = 100;  // uint8
    static constexpr uint32_t kColorPresent = 101;      // uint8, 2 reserved
    static constexpr uint32_t kSize = 104;
};
static_assert(ShaderSpriteDrawRecord::kCanvas == ShaderSpriteDrawRecord::kTwin + sizeof(void*));
static_assert(ShaderSpriteDrawRecord::kGlobalZ == ShaderSpriteDrawRecord::kCanvas + sizeof(void*));
static_assert(ShaderSpriteDrawRecord::kFlags == ShaderSpriteDrawRecord::kTransform + 64);
static_assert(ShaderSpriteDrawRecord::kSize % 4 == 0);

// Game thread: the handlers of ids 95 and 144 to 147 are installed (once) on the render thread.
void ensureMaterialCommandHandlers();

}  // namespace engine
