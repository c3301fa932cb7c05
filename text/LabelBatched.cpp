// A TrueType label under a LabelBatchNode: it computes its letter quads in the batch node's
// space and hands them over instead of drawing itself; colour changes refresh its quads in
// place, and removals before its quads shift its indices.
#include <algorithm>

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/2d/SceneServices.h"
#include "engine/renderer/Texture2D.h"
#include "text/FontAtlas.h"
#include "text/Label.h"
#include "text/LabelBatchNode.h"
#include "text/TextUnicode.h"

namespace engine {

namespace {

// Only the colour bytes change; position and texture coordinates stay, so a quad that is already
// placed can be recoloured.
void colour(V3F_C4B_T2F_Quad& q, Color4B c) {
    for (V3F_C4B_T2F* v : {&q.tl, &q.bl, &q.tr, &q.br}) v->r = c.r, v->g = c.g, v->b = c.b, v->a = c.a;
}

// The x-y part of the transform applied to every corner; z is the label's.
void place(V3F_C4B_T2F_Quad& q, const Mat4& m, float z) {
    // The matrix is read column by column, with m[12] and m[13] as the translation. A scale of 2
    // with translation (10, 5) takes the corner (3, 4) to (16, 13).
    for (V3F_C4B_T2F* v : {&q.tl, &q.bl, &q.tr, &q.br}) {
        // Both coordinates are copied first, because the new y still needs the old x.
        const float x = v->x, y = v->y;
        v->x = m.m[0] * x + m.m[4] * y + m.m[12];
        v->y = m.m[1] * x + m.m[5] * y + m.m[13];
        v->z = z;
    }
}

}  // namespace

// Puts a TrueType label into batch mode. A null node is ignored, so this call cannot take a label
// out of that mode, and a repeated call with the same node returns before it reaches the children.
void Label::setLabelBatchNode(LabelBatchNode* node) {
    if (labelType_ != kTTF || !node || node == batchNode_) return;
    batchNode_ = node;
    if (!batchTransform_) batchTransform_ = std::make_unique<Mat4>();
    // Makes the next visit compute the matrix even when the parent reports no transform change.
    batchTransformDirty_ = true;
    contentDirty_ = true;
    // Quads now go to the batch node: the label's own page nodes go.
    releaseBatchNodes();
    for (Node* child : getChildren())
        if (auto* label = dynamic_cast<Label*>(child)) label->setLabelBatchNode(node);
}

// Has no effect until setLabelBatchNode() has allocated the matrix.
void Label::setBatchTransform(const Mat4& transform) {
    if (batchTransform_) *batchTransform_ = transform;
}

// Bit 0 of the result means the transform changed, and it makes visitBatched() rebuild the quads.
// A nested label multiplies its parent label's batch matrix by its own, which works because
// visitBatched() updates the parent before it visits the children.
std::uint32_t Label::processBatchedFlags(const Mat4& parentTransform, std::uint32_t parentFlags) {
    std::uint32_t flags = processParentFlags(parentTransform, parentFlags);
    if (batchTransformDirty_) flags |= 1;
    Node* parent = getParent();
    if (!parent || !batchNode_ || !(flags & 1)) return flags;
    // The transform from the label's space to the batch node's.
    if (parent == batchNode_) {
        *batchTransform_ = getNodeToParentTransform();
    } else if (auto* label = dynamic_cast<Label*>(parent); label && label->isBatchMode()) {
        *batchTransform_ = label->getBatchTransform() * getNodeToParentTransform();
    }
    batchTransformDirty_ = false;
    return flags;
}

void Label::visitBatched(const Mat4& parentTransform, std::uint32_t parentFlags) {
    if (!isVisible() || (utf8Text_.empty() && getChildren().empty()) || !batchNode_) return;
    const std::uint32_t flags = processBatchedFlags(parentTransform, parentFlags);
    // Quads hold corners already moved into the batch node's space, so a transform change needs
    // the full rebuild, just as new text does. A colour change alone can reuse the stored quads.
    if (systemFontDirty_ || contentDirty_ || (flags & 1))
        updateContentBatched();
    else if (textColorDirty_)
        updateQuadsBatched();
    // Cleared only after the update, since updateQuadsBatched() reads it to decide whether to
    // recolour.
    textColorDirty_ = false;
    updateShadowTransform(parentTransform, flags);
    if (getChildren().empty() && !isVisitableByVisitingCamera()) return;
    Director* director = Director::getInstance();
    director->pushMatrix(MatrixStack::ModelView, toDirectorMatrix(getModelViewTransform()));
    sortAllChildren();
    for (Node* child : getChildren()) child->visit(getModelViewTransform(), flags);
    director->popMatrix(MatrixStack::ModelView);
}

// Raising contentDirty_ here sends updateQuadsBatched(), reached through alignTextBatched(), into
// its rebuild branch even when only the transform changed. It is lowered once everything is done.
void Label::updateContentBatched() {
    contentDirty_ = true;
    if (systemFontDirty_) systemFontDirty_ = false;
    resState_ = 0;
    if (fontAtlas_) {
        utf8ToUtf16Strict(utf8Text_, utf16Text_);
        alignTextBatched();
    }
    drawUnderlines();
    contentDirty_ = false;
}

bool Label::alignTextBatched() {
    if (!fontAtlas_ || utf16Text_.empty()) {
        setContentSize(Size(0, 0));
        return true;
    }
    readFontAtLabelSize(fontConfig_.outlineSize);
    layoutKeySize_ = letterKeySize();
    layoutKeyOutline_ = letterKeyOutline();
    fontAtlas_->prepareLetterDefinitions(utf16Text_, pageIndex_, layoutKeySize_, layoutKeyOutline_);
    // The batch node gets the atlas before buildBatchQuads() adds quads that refer to its pages.
    batchNode_->setFontAtlas(fontAtlas_, LabelBatchNode::kPageCapacity);
    const LayoutPass pass(*this);
    if (!fontAtlas_->getTexture(pageIndex_)) {
        // A refused page: the letters are not drawn.
        if (!missingPageLogged_) logError("Label: the font atlas has no page %d", pageIndex_);
        missingPageLogged_ = true;
        // Takes away quads left from an earlier layout, so old letters do not stay on screen; the
        // log flag limits the message to one.
        batchNode_->removeLabelQuads(this, false);
        return true;
    }
    lengthOfString_ = 0;
    textDesiredHeight_ = 0;
    linesWidth_.clear();
    // The argument is true only for a positive maxLineWidth_ with lineBreakWithoutSpaces_ off; a
    // width of 0 passes false.
    multilineTextWrap(maxLineWidth_ > 0 && !lineBreakWithoutSpaces_);
    computeAlignmentOffset();
    updateQuadsBatched();
    return true;
}

bool Label::updateQuadsBatched() {
    if (!batchNode_) return false;
    // The in-place path needs indices from a finished build, which resState_ 2 marks. Otherwise
    // the old quads are removed first, so that the new ones do not join them in the batch node.
    if (contentDirty_ || resState_ != 2) {
        batchNode_->removeLabelQuads(this, false);
        buildBatchQuads();
        return true;
    }
    const Color4B shadow = shadowQuadColour(), letter = letterColour(), ring = outlineColour();
    // Both sizes bound the loop, because lettersInfo_ may have changed length since batchQuads_
    // was sized from it.
    for (std::size_t i = 0; i < lettersInfo_.size() && i < batchQuads_.size(); ++i) {
        const LetterInfo& info = lettersInfo_[i];
        if (!info.valid || info.atlasIndex < 0) continue;
        BatchQuads& quads = batchQuads_[i];
        if (shadowEnabled_ && info.shadowIndex >= 0) {
            if (textColorDirty_) colour(quads.shadow, shadow);
            batchNode_->updateQuad(quads.shadow, pageIndex_, info.shadowIndex);
        }
        if (outlineSize_ > 0 && info.outlineIndex >= 0) {
            if (textColorDirty_) colour(quads.outline, ring);
            batchNode_->updateQuad(quads.outline, pageIndex_, info.outlineIndex);
        }
        if (textColorDirty_) colour(quads.main, letter);
        batchNode_->updateQuad(quads.main, pageIndex_, info.atlasIndex);
    }
    return true;
}

// Adds the quads letter by letter in the order shadow, outline, glyph, and keeps a copy of each in
// batchQuads_ for later colour changes.
void Label::buildBatchQuads() {
    batchQuadCount_ = 0;
    firstBatchQuadIndex_ = -1;
    batchQuads_.assign(lettersInfo_.size(), BatchQuads{});
    const QuadFrame frame = quadFrame(*fontAtlas_->getTexture(pageIndex_));
    const float z = getPositionZ();
    const Color4B shadow = shadowQuadColour(), letter = letterColour(), outline = outlineColour();
    Mat4 shadowMove;
    shadowMove.m[12] = shadowOffset_.width;
    shadowMove.m[13] = shadowOffset_.height;
    // The shadow offset is applied after the label's own transform, so the label's scale and
    // rotation do not affect it. With a scale of 2 and an offset of 3, x = 5 lands at 13, not 16.
    const Mat4 shadowTransform = shadowMove * *batchTransform_;
    auto add = [&](const V3F_C4B_T2F_Quad& quad) {
        const int index = batchNode_->addQuad(quad, pageIndex_);
        // A refused quad is not counted, and its negative index makes later updates skip it.
        if (index < 0) return index;
        ++batchQuadCount_;
        if (firstBatchQuadIndex_ < 0) firstBatchQuadIndex_ = index;
        return index;
    };
    for (std::size_t i = 0; i < lettersInfo_.size() && static_cast<int>(i) < lengthOfString_; ++i) {
        LetterInfo& info = lettersInfo_[i];
        info.atlasIndex = info.shadowIndex = info.outlineIndex = -1;
        if (!info.valid) continue;
        V3F_C4B_T2F_Quad main{}, ring{};
        bool hasRing = false;
        if (!letterQuads(frame, info, main, ring, hasRing)) continue;
        BatchQuads& quads = batchQuads_[i];
        // An outlined letter casts the shadow of its ring, the wider shape.
        const V3F_C4B_T2F_Quad& glyph = outlineSize_ > 0 && hasRing ? ring : main;
        if (shadowEnabled_) {
            quads.shadow = glyph;
            place(quads.shadow, shadowTransform, z);
            colour(quads.shadow, shadow);
        }
        quads.main = main;
        place(quads.main, *batchTransform_, z);
        colour(quads.main, letter);
        if (outlineSize_ > 0 && hasRing) {
            quads.outline = ring;
            place(quads.outline, *batchTransform_, z);
            colour(quads.outline, outline);
        }
        if (shadowEnabled_) info.shadowIndex = add(quads.shadow);
        if (outlineSize_ > 0 && hasRing) info.outlineIndex = add(quads.outline);
        info.atlasIndex = add(quads.main);
    }
    resState_ = 2;
}

// Keeps stored indices in step with the batch node. If 4 quads go at index 4 and this label starts
// at 8, its start becomes 4 and a letter at 10 moves to 6. Removal at its own start means its
// quads are gone, and -1 marks that.
void Label::onQuadsRemoved(int start, int count) {
    if (start > firstBatchQuadIndex_) return;
    if (start == firstBatchQuadIndex_) {
        batchQuadCount_ = 0;
        firstBatchQuadIndex_ = -1;
        for (LetterInfo& info : lettersInfo_)
            if (info.valid) info.atlasIndex = info.shadowIndex = info.outlineIndex = -1;
    } else {
        for (LetterInfo& info : lettersInfo_) {
            if (!info.valid) continue;
            if (outlineSize_ > 0 && info.outlineIndex >= 0) info.outlineIndex -= count;
            if (shadowEnabled_ && info.shadowIndex >= 0) info.shadowIndex -= count;
            if (info.atlasIndex >= 0) info.atlasIndex -= count;
        }
        firstBatchQuadIndex_ -= count;
    }
    for (Node* child : getChildren())
        if (auto* label = dynamic_cast<Label*>(child)) label->onQuadsRemoved(start, count);
}

}  // namespace engine
