// The label's drawing on the game thread: record 73 for its twin, or the page nodes' own
// drawing for bitmap fonts and character maps without shadow; and the posted program choice.
#include "engine/2d/Camera.h"
#include "engine/2d/SceneServices.h"
#include "engine/2d/SpriteBatchNode.h"
#include "engine/base/CommandBuffer.h"
#include "engine/base/CommandHandlersCore.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/renderer/TextureAtlas.h"
#include "text/Label.h"
#include "text/LabelProxy.h"
#include "text/LabelRecords.h"

namespace engine {

// The values are copied into the lambda because it runs later on the render thread, where the
// label's fields must not be read.
void Label::updateShaderProgram() {
    if (!proxy_) return;
    LabelProxy* twin = proxy_;
    const int effect = currentEffect_;
    const bool a8 = useA8Shader_, df = useDistanceField_, shadow = shadowEnabled_;
    ThreadTaskManager::getInstance()->postRenderTask(
        [twin, effect, a8, df, shadow] { twin->setShaderChoice(effect, a8, df, shadow); });
}

void Label::draw(const Mat4& transform, std::uint32_t flags) {
    if (batchNodes_.empty() || lengthOfString_ < 1 || !proxy_) return;
    Camera* camera = Camera::getVisitingCamera();
    // Visibility is tested again only for a camera other than the default one or after a transform
    // change; otherwise the last answer in insideBounds_ is reused. Having no visiting camera
    // counts as visible.
    if (camera != Camera::getDefaultCamera() || (flags & 1))
        insideBounds_ = !camera || camera->isRectVisible(transform, Node::getContentSize());
    if (!insideBounds_) return;
    for (auto& [index, letter] : letters_) letter->updateTransform();
    // These labels need no label program without a shadow, so each page node issues its own
    // drawing and no record 73 is written.
    if ((labelType_ == kBMFont || labelType_ == kCharMap) && !shadowEnabled_) {
        for (SpriteBatchNode* node : batchNodes_)
            if (node) node->draw(transform, flags);
        return;
    }
    std::vector<TextureAtlasProxy*> twins;
    twins.reserve(batchNodes_.size());
    for (SpriteBatchNode* node : batchNodes_) {
        // Null pages are left out, so the count and the record size come from twins rather than
        // from batchNodes_.
        if (!node) continue;
        node->getTextureAtlas()->updateProxy();
        twins.push_back(node->getTextureAtlas()->getProxy());
    }
    const bool separate = isRenderTargetActive();
    if (separate) {
        LabelProxy* twin = proxy_;
        // Takes an extra reference on the twin for the render-target case; the record carries the
        // same choice in kSeparate.
        ThreadTaskManager::getInstance()->postRenderTask([twin] { twin->retain(); });
    }
    using R = LabelDrawRecord;
    const auto count = static_cast<std::uint32_t>(twins.size());
    // The record's length depends on the number of atlases. Without a record the label is simply
    // not drawn this time.
    std::uint8_t* record = beginCommandRecord(*getCommandBuffer(), R::sizeFor(count), R::kId, 0);
    if (!record) return;
    writeCommandField(record, R::kProxy, proxy_);
    writeCommandField(record, R::kGlobalZ, getGlobalZOrder());
    writeCommandField(record, R::kTransform, transform.m);
    writeCommandField(record, R::kShadowTransform, shadowTransform_.m);
    writeCommandField(record, R::kOrderKey, getDrawOrderKey());
    // Only bit 0 goes here, so flags of 5 store 1; the complete value is written at kFlags.
    record[R::kTransformDirty] = static_cast<std::uint8_t>(flags & 1);
    record[R::kSeparate] = separate ? 1 : 0;
    record[R::kShadow] = shadowEnabled_ ? 1 : 0;
    writeCommandField(record, R::kTextColor, textColorF_);
    writeCommandField(record, R::kShadowColor, shadowPassColour());
    writeCommandField(record, R::kEffectColor, effectColor_);
    writeCommandField(record, R::kAtlasCount, count);
    writeCommandField(record, R::kFlags, flags);
    writeCommandField(record, R::kBlendSrc, blend_.src);
    writeCommandField(record, R::kBlendDst, blend_.dst);
    writeCommandField(record, R::kLabelType, static_cast<std::uint32_t>(labelType_));
    // The atlas pointers form an array at the record's tail. With 8-byte pointers the third one
    // starts 16 bytes after kAtlases.
    for (std::uint32_t i = 0; i < count; ++i) writeCommandField(record, R::kAtlases + i * sizeof(void*), twins[i]);
}

}  // namespace engine
