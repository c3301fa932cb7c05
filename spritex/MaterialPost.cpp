// Posting a 2D material: record 144 with the material block, then 145 (T-colour), 146 (palette
// texture) and 147 (uniform source) as the material's state asks.
#include "engine/base/CommandBuffer.h"
#include "engine/base/CommandHandlersCore.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/renderer/ShaderCodeContainer.h"
#include "engine/renderer/Texture2D.h"
#include "palimage/Images.h"
#include "spritex/MaterialObj2D.h"
#include "spritex/MaterialRecords.h"
#include "spritex/ShaderSprite.h"
#include "spritex/ShaderSpriteProxy.h"

namespace engine {

namespace {

// A null buffer gives a null record. The callers test the result inside their if, so without a
// buffer they write no fields and the call goes on quietly.
std::uint8_t* beginRecord(ZQCommandBuffer* buffer, std::uint32_t size, std::uint16_t id) {
    return buffer ? beginCommandRecord(*buffer, size, id, 0) : nullptr;
}

// A null texture becomes a null twin. The record is still posted, with a null pointer in its
// texture field.
Texture2DProxy* twinOf(Texture2D* texture) { return texture ? texture->getProxy() : nullptr; }

}  // namespace

// Writes up to four records for this one material. It does not follow next_, so a chain needs one
// call per material. A null sprite, or a sprite without a twin, ends the call before anything is
// written.
void MaterialObj2D::postToRenderThread(bool chained, ShaderSprite* sprite, bool rebuild) {
    ShaderSpriteProxy* twin = sprite ? sprite->getShaderProxy() : nullptr;
    if (!twin) return;
    ensureMaterialCommandHandlers();
    // The sprite's own buffer, so the records stay ahead of its draw record.
    ZQCommandBuffer* buffer = sprite->getCommandBuffer();
    if (std::uint8_t* record = beginRecord(buffer, MaterialRecord::kSize, MaterialRecord::kId)) {
        writeCommandField(record, MaterialRecord::kTwin, twin);
        writeCommandField(record, MaterialRecord::kChained, std::uint32_t(chained ? 1 : 0));
        writeMaterialBlock(record + MaterialRecord::kBlock, *this, sprite->materialSharing(),
                           code_ ? code_->getProxy() : nullptr);
        record[MaterialRecord::kRebuild] = rebuild ? 1 : 0;
    }
    MaterialPalState* pal = pal_.get();
    // Flag and palette state must both be present. If only the matrices are missing, the record is
    // left out with a log line and the later records are still tried.
    if ((flags_ & kEffectTColor) && pal) {
        if (!pal->tcolor) {
            logError("WARNING: _tcolorStruct->_mat4_3_vec4_3 should not be nullptr!");
        } else if (std::uint8_t* record = beginRecord(buffer, TColorParamRecord::kSize, TColorParamRecord::kId)) {
            writeCommandField(record, TColorParamRecord::kTwin, twin);
            writeCommandField(record, TColorParamRecord::kMatrices, *pal->tcolor);
            // One byte here, while the other three records hold the chained value as a 32-bit
            // word, so the writes cannot be swapped between layouts.
            record[TColorParamRecord::kChained] = chained ? 1 : 0;
            writeCommandField(record, TColorParamRecord::kTexture, twinOf(pal->paletteTexture));
        }
    }
    // Only the current image supplies the palette. With no current image nothing is written or
    // logged; a current image without a palette texture is logged as an error.
    if ((flags_ & kEffectPalProject) && pal && pal->palProject && pal->palProject->current) {
        Texture2D* palette = pal->palProject->current->getPaletteTexture();
        if (!palette) {
            logError("ERROR: palTex should not be nullptr");
        } else if (std::uint8_t* record = beginRecord(buffer, MaterialTargetRecord::kSize, MaterialTargetRecord::kPalTextureId)) {
            writeCommandField(record, MaterialTargetRecord::kTwin, twin);
            writeCommandField(record, MaterialTargetRecord::kChained, std::uint32_t(chained ? 1 : 0));
            writeCommandField(record, MaterialTargetRecord::kTarget, twinOf(palette));
        }
    }
    if (uniformSource_) {
        if (std::uint8_t* record = beginRecord(buffer, MaterialTargetRecord::kSize, MaterialTargetRecord::kUniformsId)) {
            writeCommandField(record, MaterialTargetRecord::kTwin, twin);
            writeCommandField(record, MaterialTargetRecord::kChained, std::uint32_t(chained ? 1 : 0));
            // The ShaderState pointer itself goes into the record, not a twin as for the palette
            // texture above, although both use the same layout.
            writeCommandField(record, MaterialTargetRecord::kTarget, uniformSource_);
        }
    }
}

}  // namespace engine
