/*
 * Gathers the quads of many labels into one texture atlas per font page and has each page that
 * holds quads drawn by a single command. A label joins when it is added as a child; on each visit
 * the labels run their batched visit first, and the draw that follows updates the atlases and
 * writes the records. Labels know their quads by index within a page, so a removal must be
 * reported to the labels sharing that page. The render thread's twin is reached through posted
 * tasks and command records.
 */
#include "text/LabelBatchNode.h"

#include <xxhash.h>

#include <algorithm>
#include <cstring>

#include "engine/2d/SceneServices.h"
#include "engine/base/CommandBuffer.h"
#include "engine/base/CommandHandlersCore.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlas.h"
#include "text/FontAtlas.h"
#include "text/Label.h"
#include "text/LabelBatchNodeProxy.h"
#include "text/LabelBatchRecords.h"

namespace engine {

namespace {
// Logged when a label's font key differs from the first one, and also when the tag overload of
// addChild is given null.
constexpr const char* kOtherFont = "CCLabel is not using the same font!";
}

LabelBatchNode* LabelBatchNode::create() { return createNode<LabelBatchNode>(); }

LabelBatchNode* LabelBatchNode::createWithLabel(Label* label) {
    if (!label) return nullptr;
    return makeNode<LabelBatchNode>([label](LabelBatchNode* node) {
        node->addChild(label, label->getLocalZOrder(), label->getName());
        return node->init();
    });
}

// The map owns one reference to each page atlas, and fontAtlas_ is a counted reference too; both
// are given back here.
LabelBatchNode::~LabelBatchNode() {
    for (auto& [page, atlas] : pageAtlases_) atlas->release();
    pageAtlases_.clear();
    FontAtlasCache::releaseFontAtlas(fontAtlas_);
    releaseTwin(proxy_, &LabelBatchNodeProxy::owner);
}

// A node that already has a twin refuses a second init and keeps that twin.
bool LabelBatchNode::init() { return proxy_ ? false : initProxy(); }

// May run again: the old twin is let go before its replacement is made. The command handler is
// requested first, ahead of any draw record naming the new twin.
bool LabelBatchNode::initProxy() {
    ensureLabelBatchCommandHandler();
    releaseTwin(proxy_, &LabelBatchNodeProxy::owner);
    proxy_ = new LabelBatchNodeProxy();
    proxy_->owner = this;
    LabelBatchNodeProxy* twin = proxy_;
    // The task captures the twin and not this node, so it reads no game-thread state when it runs.
    ThreadTaskManager::getInstance()->postRenderTask([twin] {
        twin->setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(program_key::kLabelBatch));
    });
    return true;
}

// The twin is released before the fence is posted, and isSafeToDelete holds the node back until
// that fence has passed.
void LabelBatchNode::onRelease() {
    releaseTwin(proxy_, &LabelBatchNodeProxy::owner);
    fence_.post();
}

// Packs three 4-byte values into 12 bytes and hashes them with seed 0. Atlas id 5 with blend
// factors 1 and 771 gives the words 5, 1, 771; a label without an atlas uses id 0. Changing the
// blend alone therefore changes the key.
std::uint32_t LabelBatchNode::fontKeyOf(const Label& label) {
    std::uint8_t bytes[12];
    const std::int32_t id = label.getFontAtlas() ? label.getFontAtlas()->getID() : 0;
    const std::uint32_t src = label.getBlendFunc().src, dst = label.getBlendFunc().dst;
    std::memcpy(bytes, &id, 4);
    std::memcpy(bytes + 4, &src, 4);
    std::memcpy(bytes + 8, &dst, 4);
    return XXH32(bytes, sizeof bytes, 0);
}

// The first label's key and atlas are stored, even if that atlas is null. Later calls only compare
// keys: a mismatch is logged, and the label is still accepted.
void LabelBatchNode::checkFont(Label* label) {
    const std::uint32_t key = fontKeyOf(*label);
    if (fontSet_) {
        if (key != fontKey_) logErrorDebug("%s", kOtherFont);
        return;
    }
    fontKey_ = key;
    fontAtlas_ = label->getFontAtlas();
    if (fontAtlas_) fontAtlas_->retain();
    fontSet_ = true;
}

void LabelBatchNode::joinLabel(Label* label) { label->setLabelBatchNode(this); }

// Here the label is already a child and has joined when its key is checked. The tag overload
// checks first, then adds, then joins.
void LabelBatchNode::addChild(Node* child, int localZOrder, const std::string& name) {
    Node::addChild(child, localZOrder, name);
    if (auto* label = dynamic_cast<Label*>(child)) {
        joinLabel(label);
        checkFont(label);
    }
}

void LabelBatchNode::addChild(Node* child, int localZOrder, int tag) {
    if (!child) {
        logErrorDebug("%s", kOtherFont);
        return;
    }
    auto* label = dynamic_cast<Label*>(child);
    // Other nodes are plain children: there is no label data to check.
    if (label) checkFont(label);
    Node::addChild(child, localZOrder, tag);
    if (label) joinLabel(label);
}

void LabelBatchNode::removeChild(Node* child, bool cleanup) {
    const auto& children = getChildren();
    // removeLabelQuads works from the indices stored in the label, so a node that is not a child
    // here must not reach it.
    if (std::find(children.begin(), children.end(), child) == children.end()) return;
    // Quads go while the label is still in the child list, because that list decides who is told
    // about the shifted indices, this label included.
    if (auto* label = dynamic_cast<Label*>(child)) removeLabelQuads(label);
    Node::removeChild(child, cleanup);
}

void LabelBatchNode::removeChildAndDestroy(Node* child) {
    if (!child) return;
    if (auto* label = dynamic_cast<Label*>(child)) removeLabelQuads(label);
    Node::removeChildAndDestroy(child);
}

TextureAtlas* LabelBatchNode::getPageAtlas(int page) const {
    const auto it = pageAtlases_.find(page);
    return it == pageAtlases_.end() ? nullptr : it->second;
}

// A null atlas keeps the current one and only fills in pages that have no texture atlas yet, which
// is how updateQuad uses it. Pages without a texture are passed over and can be added by a later
// call.
void LabelBatchNode::setFontAtlas(FontAtlas* atlas, int capacity) {
    if (atlas && atlas != fontAtlas_) {
        FontAtlasCache::releaseFontAtlas(fontAtlas_);
        atlas->retain();
        fontAtlas_ = atlas;
    }
    if (!fontAtlas_) return;
    for (int page = 0; page < fontAtlas_->getPageCount(); ++page)
        if (!pageAtlases_.count(page))
            if (Texture2D* texture = fontAtlas_->getTexture(page)) addTextureAtlas(texture, page, capacity);
}

bool LabelBatchNode::addTextureAtlas(Texture2D* texture, int page, int capacity) {
    if (pageAtlases_.count(page) || !texture) return false;
    auto* atlas = new TextureAtlas();
    if (!atlas->initWithTexture(texture, capacity, true)) {
        atlas->release();
        return false;
    }
    pageAtlases_[page] = atlas;
    LabelBatchNodeProxy* twin = proxy_;
    TextureAtlasProxy* atlasTwin = atlas->getProxy();
    // The twin learns of the page on the render thread; until addPage has run there, it skips draw
    // records for this page.
    if (twin) ThreadTaskManager::getInstance()->postRenderTask([twin, page, atlasTwin] { twin->addPage(page, atlasTwin); });
    return true;
}

// Appends at the end, so indices already handed out stay valid. The result is -1 when the page has
// no atlas, growth fails or the insert fails.
int LabelBatchNode::addQuad(const V3F_C4B_T2F_Quad& quad, int page) {
    TextureAtlas* atlas = getPageAtlas(page);
    if (!atlas) return -1;
    const int index = atlas->getTotalQuads();
    // Grows by about a third, rounded so that even small sizes gain a slot: 179 becomes (716 + 4)
    // / 3 = 240, and 0 becomes 1.
    if (index >= atlas->getCapacity() && !atlas->resizeCapacity((atlas->getCapacity() * 4 + 4) / 3)) return -1;
    return atlas->insertQuad(quad, index) ? index : -1;
}

void LabelBatchNode::updateQuad(const V3F_C4B_T2F_Quad& quad, int page, int index) {
    if (!getPageAtlas(page)) setFontAtlas(nullptr, kPageCapacity);
    if (TextureAtlas* atlas = getPageAtlas(page)) atlas->updateQuad(quad, index);
}

void LabelBatchNode::removeLabelQuads(Label* label, bool withNested) {
    const int first = label->getFirstQuadIndex(), count = label->getBatchQuadCount();
    if (first >= 0 && fontAtlas_) {
        TextureAtlas* atlas = getPageAtlas(label->getPageIndex());
        if (!atlas) return;
        if (count > 0) {
            // Removal closes the gap: with first 10 and count 5, the quad at 15 moves to 10. Each
            // child label on this page must hear of it, or its stored index would point at another
            // label's quads.
            atlas->removeQuadsAtIndex(first, count);
            const int page = label->getPageIndex();
            for (Node* child : getChildren())
                if (auto* other = dynamic_cast<Label*>(child); other && other->getPageIndex() == page)
                    other->onQuadsRemoved(first, count);
        }
    }
    if (!withNested) return;
    // Works on a copy with each child retained, so the walk stays valid whatever happens to the
    // label's own list.
    const std::vector<Node*> children = label->getChildren();
    for (Node* child : children) child->retain();
    for (Node* child : children)
        if (auto* nested = dynamic_cast<Label*>(child)) removeLabelQuads(nested);
    for (Node* child : children) child->release();
}

void LabelBatchNode::visit(const Mat4& parentTransform, std::uint32_t parentFlags) {
    if (!isVisible() || getChildren().empty()) return;
    const std::uint32_t flags = processParentFlags(parentTransform, parentFlags);
    if (!isVisitableByVisitingCamera()) return;
    Director* director = Director::getInstance();
    director->pushMatrix(MatrixStack::ModelView, toDirectorMatrix(getModelViewTransform()));
    sortAllChildren();
    // Only labels are visited, after sorting, so they are handled in child order. Their quads must
    // be up to date before draw counts them.
    for (Node* child : getChildren())
        if (auto* label = dynamic_cast<Label*>(child)) label->visitBatched(getModelViewTransform(), flags);
    draw(getModelViewTransform(), flags);
    director->popMatrix(MatrixStack::ModelView);
}

void LabelBatchNode::draw(const Mat4& transform, std::uint32_t flags) {
    if (!proxy_) return;
    // With a render target active, the twin makes a new command for each record instead of reusing
    // the page's own.
    const bool separate = isRenderTargetActive();
    for (auto& [page, atlas] : pageAtlases_) {
        if (atlas->getTotalQuads() <= 0) continue;
        atlas->updateProxy();
        if (separate) {
            LabelBatchNodeProxy* twin = proxy_;
            // One reference per record, matching the one the render queues give back for each
            // temporary command.
            ThreadTaskManager::getInstance()->postRenderTask([twin] { twin->retain(); });
        }
        using R = LabelBatchDrawRecord;
        std::uint8_t* record = beginCommandRecord(*getCommandBuffer(), R::kSize, R::kId, 0);
        if (!record) return;
        writeCommandField(record, R::kProxy, proxy_);
        writeCommandField(record, R::kBlendSrc, blend_.src);
        writeCommandField(record, R::kBlendDst, blend_.dst);
        writeCommandField(record, R::kTransform, transform.m);
        writeCommandField(record, R::kFlags, flags);
        writeCommandField(record, R::kQuadCount, static_cast<std::uint32_t>(atlas->getTotalQuads()));
        writeCommandField(record, R::kGlobalZ, getGlobalZOrder());
        writeCommandField(record, R::kOrderKey, getDrawOrderKey());
        record[R::kSeparate] = separate ? 1 : 0;
        writeCommandField(record, R::kPage, static_cast<std::int32_t>(page));
    }
}

}  // namespace engine
