/*
 * Draws a tree of sprites that share one texture as a single draw record, with one quad per sprite
 * in a common texture atlas. Adding a sprite gives it and its sprite children quads at the end of
 * the atlas. The next visit sorts the tree and swaps quads until atlas order equals drawing order.
 * Drawing then lets the sprites write their placed quads, posts a changed atlas and writes the
 * record for the render-thread twin. The list of descendants runs parallel to the atlas: the
 * sprite at position i holds atlas index i, and appending, removing and swapping have to keep it
 * so.
 */
#include "engine/2d/SpriteBatchNode.h"

#include <algorithm>
#include <cstdio>

#include "engine/2d/Canvas.h"
#include "engine/2d/SceneServices.h"
#include "engine/2d/SpriteBatchNodeProxy.h"
#include "engine/2d/SpriteBatchRecords.h"
#include "engine/base/CommandBuffer.h"
#include "engine/base/CommandHandlersCore.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlas.h"
#include "engine/renderer/TextureAtlasProxy.h"
#include "engine/renderer/TextureCache.h"

namespace engine {

namespace {
// Premultiplied textures get GL_ONE (1), as their colour already carries the alpha; others, and a
// null texture, get GL_SRC_ALPHA (770). Both use GL_ONE_MINUS_SRC_ALPHA (771) for the destination.
SpriteBlendFunc blendFor(const Texture2D* texture) {
    return texture && texture->hasPremultipliedAlpha() ? SpriteBlendFunc{1, 771} : SpriteBlendFunc{770, 771};
}

// The sprite's quad as the atlas stores it (the same four vertices).
V3F_C4B_T2F_Quad atlasQuad(const Sprite& sprite) {
    const SpriteQuad& q = sprite.getQuad();
    return {q.tl, q.bl, q.tr, q.br};
}
}  // namespace

SpriteBatchNode* SpriteBatchNode::create(const std::string& file, int capacity) {
    Texture2D* texture = TextureCache::getInstance()->addImage(file);
    return makeNode<SpriteBatchNode>([&](SpriteBatchNode* node) { return node->initWithTexture(texture, capacity); });
}

SpriteBatchNode* SpriteBatchNode::createWithTexture(Texture2D* texture, int capacity) {
    return makeNode<SpriteBatchNode>([&](SpriteBatchNode* node) { return node->initWithTexture(texture, capacity); });
}

SpriteBatchNode::~SpriteBatchNode() {
    // Sprites can outlive the batch when something else retains them, so their pointers back to it
    // are cleared here.
    for (Sprite* sprite : descendants_) sprite->setBatchNode(nullptr);
    if (atlas_) atlas_->release();
}

// Starts with an empty texture so that an atlas exists and sprites can be added; the capacity of 0
// becomes the default one in initWithTexture.
bool SpriteBatchNode::init() {
    auto* texture = new Texture2D();
    texture->autorelease();
    return initWithTexture(texture, 0);
}

bool SpriteBatchNode::initWithTexture(Texture2D* texture, int capacity) {
    ensureSpriteBatchCommandHandler();
    // The twin is made once and kept when the node is initialised again, while the atlas below is
    // replaced. It exists even when a null texture makes the call fail.
    if (!proxy_) {
        proxy_ = new SpriteBatchNodeProxy();
        proxy_->node = this;
    }
    if (!texture) return false;
    blend_ = blendFor(texture);
    if (atlas_) atlas_->release();
    atlas_ = new TextureAtlas();
    if (capacity < 1) capacity = kDefaultCapacity;
    if (!atlas_->initWithTexture(texture, capacity, true)) return false;
    // Needs the new atlas in place, since it reads the texture through it; setupShader likewise
    // takes the atlas's twin.
    updateBlendFunc();
    children_.reserve(static_cast<std::size_t>(atlas_->getCapacity()));
    descendants_.reserve(static_cast<std::size_t>(atlas_->getCapacity()));
    setupShader();
    return true;
}

void SpriteBatchNode::onRelease() {
    releaseTwin(proxy_, &SpriteBatchNodeProxy::node);
    // Posted after the twin's release; the other way round the fence could pass with that release
    // still outstanding.
    fence_.post();
}

std::string SpriteBatchNode::getDescription() const {
    char text[48];
    std::snprintf(text, sizeof text, "<SpriteBatchNode | tag = %d>", getTag());
    return text;
}

void SpriteBatchNode::setupShader() {
    SpriteBatchNodeProxy* twin = proxy_;
    TextureAtlasProxy* atlas = atlas_ ? atlas_->getProxy() : nullptr;
    if (!twin) return;
    // The task captures the two twins rather than this node, and the ETC test runs inside it, so
    // the render thread reads only render-thread objects.
    ThreadTaskManager::getInstance()->postRenderTask([twin, atlas] {
        const Texture2DProxy* texture = atlas ? atlas->getTexture() : nullptr;
        const bool etc = texture && texture->isETC();
        twin->setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(
            etc ? program_key::kETCPositionTextureColor : program_key::kPositionTextureColor));
    });
}

// Replaces whatever blend was set before with the one that fits the atlas's texture, and makes
// opacity scale the colour only for premultiplied textures.
void SpriteBatchNode::updateBlendFunc() {
    Texture2D* texture = getTexture();
    blend_ = blendFor(texture);
    setOpacityModifyRGB(texture && texture->hasPremultipliedAlpha());
}

Texture2D* SpriteBatchNode::getTexture() const { return atlas_ ? atlas_->getTexture() : nullptr; }

void SpriteBatchNode::setTexture(Texture2D* texture) {
    if (!atlas_) {
        logError("ERROR: SpriteBatchNode::appendChild _textureAtlas is nullptr!!");
        return;
    }
    atlas_->setTexture(texture);
    // The twin draws what the blend now assumes.
    TextureAtlasProxy* twin = atlas_->getProxy();
    Texture2DProxy* textureTwin = texture ? texture->getProxy() : nullptr;
    if (twin) ThreadTaskManager::getInstance()->postRenderTask([twin, textureTwin] { twin->setTexture(textureTwin); });
    // Comes last because it derives the blend from the texture the atlas now holds.
    updateBlendFunc();
}

// ---- children ----

void SpriteBatchNode::addChild(Node* child, int localZOrder, const std::string& name) {
    Node::addChild(child, localZOrder, name);
    // The parent test confirms that the base class really took the child. A child that is no
    // sprite stays an ordinary child without a quad, and the draw passes over it.
    if (auto* sprite = dynamic_cast<Sprite*>(child); sprite && sprite->getParent() == this) appendChild(sprite);
}

void SpriteBatchNode::addChild(Node* child, int localZOrder, int tag) {
    Node::addChild(child, localZOrder, tag);
    if (auto* sprite = dynamic_cast<Sprite*>(child); sprite && sprite->getParent() == this) appendChild(sprite);
}

void SpriteBatchNode::removeChild(Node* child, bool cleanup) {
    if (!child) return;
    // The quad goes first, while the child is still attached and alive; the base call may drop the
    // last reference. A child of another parent keeps its quad.
    if (auto* sprite = dynamic_cast<Sprite*>(child); sprite && child->getParent() == this) removeSpriteFromAtlas(sprite);
    Node::removeChild(child, cleanup);
}

void SpriteBatchNode::removeChildAndDestroy(Node* child) {
    if (!child) return;
    if (auto* sprite = dynamic_cast<Sprite*>(child); sprite && child->getParent() == this) removeSpriteFromAtlas(sprite);
    Node::removeChildAndDestroy(child);
}

void SpriteBatchNode::removeAllChildrenWithCleanup(bool cleanup) {
    // Runs before the base call, which may destroy the sprites these raw pointers refer to. The
    // list also holds deeper descendants, so their links are cut too.
    for (Sprite* sprite : descendants_) sprite->setBatchNode(nullptr);
    Node::removeAllChildrenWithCleanup(cleanup);
    descendants_.clear();
    if (atlas_) atlas_->removeAllQuads();
}

void SpriteBatchNode::reorderChild(Node* child, int localZOrder) {
    // A child already at this order is left alone and so keeps its place among its equals.
    if (child && child->getLocalZOrder() != localZOrder) Node::reorderChild(child, localZOrder);
}

void SpriteBatchNode::appendChild(Sprite* sprite) {
    if (!atlas_) {
        logError("ERROR: SpriteBatchNode::appendChild _textureAtlas is nullptr!!");
        return;
    }
    // Room is made before anything is changed, so a sprite that finds no room is left without
    // batch link or index.
    if (atlas_->getTotalQuads() >= atlas_->getCapacity() && !increaseAtlasCapacity()) return;
    reorderChildDirty_ = true;
    sprite->setBatchNode(this);
    sprite->setDirty(true);
    descendants_.push_back(sprite);
    // The new quad always goes to the end: with three descendants it gets index 3. Its proper
    // place comes from the sort, which the dirty flag set above requests.
    const int index = static_cast<int>(descendants_.size()) - 1;
    sprite->setAtlasIndex(index);
    atlas_->insertQuad(atlasQuad(*sprite), index);
    for (Node* child : sprite->getChildren())
        if (auto* childSprite = dynamic_cast<Sprite*>(child)) appendChild(childSprite);
}

bool SpriteBatchNode::insertQuadFromSprite(Sprite* sprite, int index) {
    if (!atlas_ || !sprite) return false;
    // One growth step may not reach the index: from capacity 29, index 50 takes two steps, to 40
    // and then 54. The second condition keeps a slot free for the inserted quad.
    while (index >= atlas_->getCapacity() || atlas_->getCapacity() == atlas_->getTotalQuads())
        if (!increaseAtlasCapacity()) return false;
    // Quads stay contiguous, so an index equal to the count appends and a larger one is refused.
    if (index > atlas_->getTotalQuads()) {
        logError("SpriteBatchNode::insertQuadFromSprite: index %d past the %d quads", index, atlas_->getTotalQuads());
        return false;
    }
    sprite->setBatchNode(this);
    sprite->setAtlasIndex(index);
    atlas_->insertQuad(atlasQuad(*sprite), index);
    sprite->setDirty(true);
    sprite->updateTransform();
    return true;
}

void SpriteBatchNode::removeSpriteFromAtlas(Sprite* sprite) {
    if (!atlas_) return;
    atlas_->removeQuadAtIndex(sprite->getAtlasIndex());
    sprite->setBatchNode(nullptr);
    auto found = std::find(descendants_.begin(), descendants_.end(), sprite);
    if (found != descendants_.end()) {
        // Removing a quad moves the later ones down by one, so their sprites follow. Sprite
        // children handled below therefore already hold corrected indices when their own quads are
        // removed.
        for (auto later = found + 1; later != descendants_.end(); ++later)
            (*later)->setAtlasIndex((*later)->getAtlasIndex() - 1);
        descendants_.erase(found);
    }
    for (Node* child : sprite->getChildren())
        if (auto* childSprite = dynamic_cast<Sprite*>(child)) removeSpriteFromAtlas(childSprite);
}

bool SpriteBatchNode::increaseAtlasCapacity() {
    const int capacity = atlas_->getCapacity();
    // Grows by about a third, up to the atlas maximum; adding 4 before the division makes even
    // tiny sizes grow, 0 to 1 and 1 to 2. At the maximum the result no longer exceeds the
    // capacity, and the call fails.
    const int grown = std::min((capacity * 4 + 4) / 3, TextureAtlas::kMaxCapacity);
    if (grown <= capacity || !atlas_->resizeCapacity(grown)) {
        logError("engine: WARNING: Not enough memory to resize the atlas");
        return false;
    }
    return true;
}

// Exchanges the quads and the list entries but updates only the sprite displaced from newIndex;
// takeIndex has already given the other sprite its index.
void SpriteBatchNode::swap(int oldIndex, int newIndex) {
    atlas_->swapQuads(oldIndex, newIndex);
    Sprite* moved = descendants_[static_cast<std::size_t>(newIndex)];
    moved->setAtlasIndex(oldIndex);
    std::swap(descendants_[static_cast<std::size_t>(oldIndex)], descendants_[static_cast<std::size_t>(newIndex)]);
}

// ---- order ----

void SpriteBatchNode::sortAllChildren() {
    if (!reorderChildDirty_) return;
    const auto before = [](const Node* a, const Node* b) {
        return a->getLocalZOrder() != b->getLocalZOrder() ? a->getLocalZOrder() < b->getLocalZOrder()
                                                          : a->getOrderOfArrival() < b->getOrderOfArrival();
    };
    std::stable_sort(children_.begin(), children_.end(), before);
    // Each subtree must be in order before indices are dealt out, because updateAtlasIndex relies
    // on children with negative order coming first.
    for (Node* child : children_) child->sortAllChildren();
    int index = 0;
    for (Node* child : children_)
        if (auto* sprite = dynamic_cast<Sprite*>(child)) updateAtlasIndex(sprite, index);
    reorderChildDirty_ = false;
}

void SpriteBatchNode::takeIndex(Sprite* sprite, int& index) {
    const int old = sprite->getAtlasIndex();
    sprite->setAtlasIndex(index);
    // With A, B, C at 0, 1, 2 and C due first, C takes 0, A moves to 2 and the list becomes C, B,
    // A. Positions below index are already final and are not disturbed.
    if (old != index && old >= 0 && old < static_cast<int>(descendants_.size())) swap(old, index);
    ++index;
}

// Numbers a subtree in drawing order: children with negative order, the sprite itself, then the
// rest. For children at -1 and 0 starting from index 5, they get 5 and 7 and the sprite gets 6.
void SpriteBatchNode::updateAtlasIndex(Sprite* sprite, int& index) {
    const std::vector<Node*>& children = sprite->getChildren();
    if (children.empty()) {
        takeIndex(sprite, index);
        return;
    }
    bool taken = false;
    if (children.front()->getLocalZOrder() >= 0) {
        takeIndex(sprite, index);
        taken = true;
    }
    for (Node* child : children) {
        auto* childSprite = dynamic_cast<Sprite*>(child);
        if (!childSprite) continue;
        if (!taken && child->getLocalZOrder() >= 0) {
            takeIndex(sprite, index);
            taken = true;
        }
        updateAtlasIndex(childSprite, index);
    }
    // Reached with the index still untaken when no sprite child has order 0 or above; the sprite
    // then draws after its children.
    if (!taken) takeIndex(sprite, index);
}

// ---- drawing ----

void SpriteBatchNode::visit(const Mat4& parentTransform, std::uint32_t parentFlags) {
    if (!visible_) return;
    // Sorting settles the atlas indices before the draw lets sprites write quads at them. Children
    // are not visited themselves; the draw updates them.
    sortAllChildren();
    const std::uint32_t flags = processParentFlags(parentTransform, parentFlags);
    if (!isVisitableByVisitingCamera()) return;
    Director* director = Director::getInstance();
    director->pushMatrix(MatrixStack::ModelView, toDirectorMatrix(modelViewTransform_));
    draw(modelViewTransform_, flags);
    director->popMatrix(MatrixStack::ModelView);
}

void SpriteBatchNode::draw(const Mat4& transform, std::uint32_t flags) {
    if (!atlas_ || atlas_->getTotalQuads() == 0 || !proxy_) return;
    // Only direct children are called, as updateTransform goes on to a sprite's own children. This
    // precedes the dirty test, which has to see the quads just written.
    for (Node* child : children_)
        if (auto* sprite = dynamic_cast<Sprite*>(child)) sprite->updateTransform();
    if (atlas_->isDirty()) atlas_->postQuads();
    const bool renderTarget = isRenderTargetActive();
    if (renderTarget) {
        SpriteBatchNodeProxy* twin = proxy_;
        // The extra reference goes with the temporary mark written at the end of the record; both
        // depend on the same render-target state.
        ThreadTaskManager::getInstance()->postRenderTask([twin] { twin->retain(); });
    }
    using R = SpriteBatchDrawRecord;
    std::uint8_t* record = beginCommandRecord(*getCommandBuffer(), R::kSize, R::kId, 0);
    if (!record) return;
    writeCommandField(record, R::kProxy, proxy_);
    writeCommandField(record, R::kAtlas, atlas_->getProxy());
    writeCommandField(record, R::kCanvas, connectedCanvasSink(this));
    writeCommandField(record, R::kTotalQuads, std::int32_t(atlas_->getTotalQuads()));
    writeCommandField(record, R::kGlobalZ, globalZOrder_);
    writeCommandField(record, R::kOrderKey, drawOrderKey_);
    writeCommandField(record, R::kBlendSrc, blend_.src);
    writeCommandField(record, R::kBlendDst, blend_.dst);
    writeCommandField(record, R::kTransform, transform.m);
    writeCommandField(record, R::kFlags, flags);
    writeCommandField(record, R::kTemporary, std::uint32_t(renderTarget ? 1 : 0));
}

}  // namespace engine
