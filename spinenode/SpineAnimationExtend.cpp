/*
 * Gives a skeleton node one sprite per region or mesh attachment and keeps those sprites in step
 * with the node. initialize lets go of what was borrowed from the previous skeleton, prepares the
 * new one and files a retained sprite for every such attachment that has an image in sprites_,
 * plus an optional slave in slaves_. Both maps, and the polygons in clipCopies_, are keyed by
 * attachment pointer, so an entry means something only while the skeleton data lives. The
 * appearance and propagation setters reach the sprites through forEachSprite, since these are not
 * among the node's children.
 */
#include "spinenode/SpineAnimationExtend.h"

#include "engine/base/Log.h"
#include "spinenode/AttachmentFit.h"
#include "spinenode/AttachmentSprite.h"
#include "spinenode/RegionAttachmentLoader.h"
#include "spinenode/SpinePages.h"

namespace spine {

SpineAnimationExtend::SpineAnimationExtend(bool useCache) : SpineAnimation(useCache, kExtended) {
    // The root offset always moves the skeleton.
    const engine::Mat4 identity;
    // Identity is just a starting value: refreshRootOffsetTransform works on nodes that have an
    // additional transform, so having one is what matters here.
    setAdditionalTransform(&identity);
    // The attachment sprites are drawn outside the children: they take the node's key.
    forwardsDrawOrderKey_ = true;
}

// Both steps run before the base destructor, so bone nodes and IK components let go of the
// skeleton first.
SpineAnimationExtend::~SpineAnimationExtend() {
    forgetSkeletonReferences();
    dropSprites();
}

// Gives back the one reference each map holds per sprite, then empties the maps so that no
// released pointer can be found. The clip polygons go too, as they are filed under the same
// attachments.
void SpineAnimationExtend::dropSprites() {
    for (auto& [attachment, sprite] : sprites_) sprite->release();
    for (auto& [attachment, sprite] : slaves_) sprite->release();
    sprites_.clear();
    slaves_.clear();
    clipCopies_.clear();
}

// Besides returning the atlas, this replaces the attachment loader with one built over it. A
// failed read returns null and leaves the previous loader in place.
spAtlas* SpineAnimationExtend::newAtlas(const unsigned char* bytes, std::size_t length, const std::string& path) {
    std::string error;
    spAtlas* atlas = readAtlas(bytes, length, path, &error);
    if (atlas) attachmentLoader_ = std::make_unique<RegionAttachmentLoader>(atlas, path);
    return atlas;
}

// The order matters: borrowed references go before prepareForData builds the new state, and the
// sprites come last because they are made from the skin entries of the new skeleton.
void SpineAnimationExtend::initialize() {
    forgetSkeletonReferences();
    clipCopies_.clear();
    if (clipper_) spSkeletonClipping_dispose(clipper_);
    clipper_ = spSkeletonClipping_create();
    blend_ = {1, 771};
    prepareForData();
    createAttachmentSprites();
}

// Walks every skin, not just the current one, so a later skin change finds its sprites already
// made. Attachment types without an image of their own, such as clipping or bounding boxes, get
// none.
void SpineAnimationExtend::createAttachmentSprites() {
    for (const auto& skin : skeleton_->data->skins)
        for (const spSkinEntry& entry : skin->entries) {
            spAttachment* attachment = entry.attachment.get();
            if (!attachment || entry.slotIndex < 0) continue;
            if (attachment->type == SP_ATTACHMENT_REGION || attachment->type == SP_ATTACHMENT_MESH ||
                attachment->type == SP_ATTACHMENT_LINKED_MESH)
                fileSprite(entry.slotIndex, attachment);
        }
}

void SpineAnimationExtend::fileSprite(int slotIndex, spAttachment* attachment) {
    // An attachment listed by several skin entries keeps the sprite made for the first of them.
    if (sprites_.count(attachment)) {
        engine::logErrorDebug("Attachment reused! slot index:%d,name:%s", slotIndex, attachment->name.c_str());
        return;
    }
    const spAtlasRegion* region = attachmentRegion(attachment);
    const std::string image = region ? region->name : std::string();
    // A region named "arm" looks for the frame "arm.png" here and for "arm_slave.png" below.
    AttachmentSprite* sprite = AttachmentSprite::createWithSpriteFrameName(image + ".png");
    // Without a sprite frame of the region's name the atlas page shows it, as in a plain animation.
    if (!sprite && region) sprite = AttachmentSprite::createWithAtlasRegion(*region);
    if (!sprite) {
        engine::logErrorDebug("Attachment not found! slot index:%d,name:%s,path %s", slotIndex, attachment->name.c_str(),
                              image.c_str());
        return;
    }
    sprite->setName(image);
    // This reference belongs to sprites_; dropSprites or replaceAttachment gives it back.
    sprite->retain();
    sprite->setIgnoreAnchorPointForPosition(true);
    fitAttachmentSprite(*sprite, *attachment);
    sprite->setCameraMask(getCameraMask(), true);
    sprites_[attachment] = sprite;
    if (slaves_.count(attachment)) return;
    if (AttachmentSprite* slave = AttachmentSprite::createWithSpriteFrameName(image + "_slave.png")) {
        slave->setIgnoreAnchorPointForPosition(true);
        // A slave that cannot follow its attachment is not kept.
        if (!fitSlaveSprite(*slave, *attachment)) return;
        slave->retain();
        slave->setCameraMask(getCameraMask(), true);
        slaves_[attachment] = slave;
    }
}

// The base call comes first so that the bone nodes follow the pose it leaves. A node still waiting
// for its data has no skeleton, hence the check.
void SpineAnimationExtend::update(float dt) {
    SpineAnimation::update(dt);
    if (skeleton_ && state_) updateBoneNodes();
}

// --- attachments ---

AttachmentSprite* SpineAnimationExtend::getAttachment(const std::string& slot, const std::string& attachment) const {
    if (!skeleton_ || slot.empty() || attachment.empty()) return nullptr;
    // A failed lookup gives null, which is no key of sprites_, so it ends as "not found" without a
    // test of its own. The sprite returned stays owned by the map.
    const spAttachment* found = spSkeleton_getAttachmentForSlotName(skeleton_, slot.c_str(), attachment.c_str());
    const auto it = sprites_.find(found);
    return it == sprites_.end() ? nullptr : it->second;
}

std::vector<AttachmentSprite*> SpineAnimationExtend::getAttachmentsInSlot(const std::string& slot) const {
    std::vector<AttachmentSprite*> out;
    if (!skeleton_) return out;
    const int index = spSkeletonData_findSlotIndex(skeleton_->data, slot.c_str());
    if (index < 0) return out;
    for (const auto& skin : skeleton_->data->skins)
        for (const spSkinEntry& entry : skin->entries) {
            // An attachment shared by two skins is matched once per entry, so its sprite can
            // appear twice in the result.
            if (entry.slotIndex != index) continue;
            const auto it = sprites_.find(entry.attachment.get());
            if (it != sprites_.end()) out.push_back(it->second);
        }
    return out;
}

void SpineAnimationExtend::replaceAttachment(const std::string& slot, const std::string& attachment,
                                             const std::string& frameName) {
    if (!skeleton_ || !spSkeleton_findSlot(skeleton_, slot.c_str())) return;
    spAttachment* found = spSkeleton_getAttachmentForSlotName(skeleton_, slot.c_str(), attachment.c_str());
    if (!found) return;
    // The new sprite is made before the old one is touched: an unknown frame name leaves the
    // attachment as it was. The name is used as given, with no ".png" added.
    AttachmentSprite* sprite = AttachmentSprite::createWithSpriteFrameName(frameName);
    if (!sprite) return;
    std::uint16_t mask = getCameraMask();
    if (auto it = sprites_.find(found); it != sprites_.end()) {
        // The camera mask is read from the old sprite before its release, so a mask set on that
        // sprite alone survives the swap.
        mask = it->second->getCameraMask();
        it->second->release();
        sprites_.erase(it);
    }
    sprite->retain();
    sprite->setIgnoreAnchorPointForPosition(true);
    fitAttachmentSprite(*sprite, *found);
    sprite->setCameraMask(mask, true);
    sprites_[found] = sprite;
    // The stored polygon was taken from the replaced sprite and would bring back its old shape.
    clipCopies_.erase(found);
}

// --- appearance and propagation ---

template <class F>
void SpineAnimationExtend::forEachSlotSprite(F f) const {
    // Compares every skin entry with every slot, so 40 slots and 100 entries cost 4000 comparisons
    // a call. A sprite whose attachment has several entries is visited repeatedly, so f must give
    // the same result when applied twice. Slaves are not visited.
    if (!skeleton_) return;
    for (const spSlot* slot : skeleton_->drawOrder)
        for (const auto& skin : skeleton_->data->skins)
            for (const spSkinEntry& entry : skin->entries) {
                if (entry.slotIndex != slot->data->index) continue;
                const auto it = sprites_.find(entry.attachment.get());
                if (it != sprites_.end()) f(*it->second);
            }
}

void SpineAnimationExtend::forEachSprite(const std::function<void(AttachmentSprite&)>& f) const { forEachSlotSprite(f); }

void SpineAnimationExtend::setGrey(bool on) {
    forEachSprite([on](AttachmentSprite& s) { s.setGrey(on); });
}

// Looks at the attachments the slots show now, while setGrey covers all skins. Slots without a
// sprite are passed over, so a skeleton showing no sprites counts as grey.
bool SpineAnimationExtend::isGrey() const {
    if (!skeleton_) return false;
    for (const spSlot* slot : skeleton_->drawOrder) {
        const auto it = sprites_.find(slot->attachment);
        if (it != sprites_.end() && !it->second->isGrey()) return false;
    }
    return true;
}

void SpineAnimationExtend::setBlur(bool on, float radius, float samples) {
    forEachSprite([=](AttachmentSprite& s) { s.setBlur(on, radius, samples); });
}

void SpineAnimationExtend::setGlobalZOrder(float z) {
    SpineAnimation::setGlobalZOrder(z);
    forEachSprite([z](AttachmentSprite& s) { s.setGlobalZOrder(z); });
}

void SpineAnimationExtend::setSecondDrawOrder(int order) {
    SpineAnimation::setSecondDrawOrder(order);
    forEachSprite([order](AttachmentSprite& s) { s.setSecondDrawOrder(order); });
}

void SpineAnimationExtend::setCameraMask(std::uint16_t mask, bool applyChildren) {
    SpineAnimation::setCameraMask(mask, applyChildren);
    forEachSprite([=](AttachmentSprite& s) { s.setCameraMask(mask, applyChildren); });
}

void SpineAnimationExtend::connectToCanvas(engine::Node* canvas, bool recursive) {
    SpineAnimation::connectToCanvas(canvas, recursive);
    // Sprites are connected with their whole subtree, whatever recursive says for the node itself.
    forEachSprite([canvas](AttachmentSprite& s) { s.connectToCanvas(canvas, true); });
}

void SpineAnimationExtend::forwardDrawOrderKey(std::uint32_t key) {
    forEachSprite([key](AttachmentSprite& s) { s.setDrawOrderKey(key, true); });
}

void SpineAnimationExtend::updateDisplayedColor(const engine::Color3B& parentColor) {
    SpineAnimation::updateDisplayedColor(parentColor);
    if (!isCascadeColorEnabled()) return;
    // Read after the base call, which has just worked it out from the parent's colour. With
    // cascading off the sprites keep the colour they had.
    const engine::Color3B colour = getDisplayedColor();
    forEachSprite([&colour](AttachmentSprite& s) { s.updateDisplayedColor(colour); });
}

void SpineAnimationExtend::updateDisplayedOpacity(std::uint8_t parentOpacity) {
    SpineAnimation::updateDisplayedOpacity(parentOpacity);
    if (!isCascadeOpacityEnabled()) return;
    const std::uint8_t opacity = getDisplayedOpacity();
    forEachSprite([opacity](AttachmentSprite& s) { s.updateDisplayedOpacity(opacity); });
}

}  // namespace spine
