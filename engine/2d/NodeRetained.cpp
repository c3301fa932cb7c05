// The visit of a children range with kept records (see NodeRetained.h).
#include "engine/2d/NodeRetained.h"

#include <cstring>
#include <optional>

#include "engine/2d/Camera.h"
#include "engine/2d/Node.h"
#include "engine/2d/SceneServices.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteLeafVisit.h"
#include "engine/2d/SpriteRecords.h"
#include "engine/base/CommandBuffer.h"
#include "engine/base/CommandBufferRecord.h"
#include "engine/renderer/Texture2D.h"

namespace engine {

namespace {

constexpr KeptDrawKind kSpriteDraw{sprite_command::kDraw, SpriteDrawRecord::kSize, SpriteDrawRecord::kTransformChanged,
                                   SpriteDrawRecord::kColorPresent};

// The registered kinds besides the sprite's draw.
struct KeptDrawKinds {
    std::vector<KeptDrawKind> kinds;

    const KeptDrawKind* find(std::uint16_t id) const {
        for (const KeptDrawKind& kind : kinds)
            if (kind.id == id) return &kind;
        return nullptr;
    }
};

KeptDrawKinds& keptDrawKinds() {
    static KeptDrawKinds instance;
    return instance;
}

// Only steady draws repeat: no quad updates, data or other records, no moved transforms and no
// render-target colours. `shared` is set when one of them is of a registered kind.
bool areSteadyDraws(const std::uint8_t* bytes, std::uint32_t size, std::int32_t records, bool& shared) {
    bool ofKind = false;
    std::uint32_t at = 0;
    for (std::int32_t i = 0; i < records; ++i) {
        if (size - at < kCommandHeaderSize) return false;
        const std::uint8_t* record = bytes + at;
        const std::uint16_t id = readCommandHeader(record).id;
        const KeptDrawKind* kind = id == kSpriteDraw.id ? &kSpriteDraw : keptDrawKinds().find(id);
        if (!kind || size - at < kind->size || record[kind->changedByte] || record[kind->colourByte]) return false;
        ofKind |= kind != &kSpriteDraw;
        at += kind->size;
    }
    if (at != size) return false;
    shared |= ofKind;
    return true;
}

}  // namespace

void registerKeptDrawKind(const KeptDrawKind& kind) {
    if (!keptDrawKinds().find(kind.id)) keptDrawKinds().kinds.push_back(kind);
}

RetainedRangeKey RetainedRangeKey::of(std::uint32_t begin, std::uint32_t end, std::uint32_t flags, std::uint32_t epoch,
                                      const Mat4& parentTransform) {
    RetainedRangeKey key;
    key.begin = begin, key.end = end, key.flags = flags, key.epoch = epoch;
    key.textureEpoch = Texture2D::resStateEpoch();
    key.sharedEpoch = sharedDrawStateEpoch();
    key.camera = Camera::getVisitingCamera();
    key.cameraFlag = key.camera ? key.camera->getCameraFlag() : 0;
    key.parentTransform = parentTransform;
    return key;
}

bool RetainedRangeKey::operator==(const RetainedRangeKey& other) const {
    return begin == other.begin && end == other.end && flags == other.flags && epoch == other.epoch &&
           textureEpoch == other.textureEpoch && camera == other.camera && cameraFlag == other.cameraFlag &&
           std::memcmp(parentTransform.m, other.parentTransform.m, sizeof parentTransform.m) == 0;
}

std::size_t RetainedRange::nextLive(std::size_t from) const {
    for (std::size_t word = from >> 6; word < live.size(); ++word) {
        std::uint64_t bits = live[word];
        if (word == from >> 6) bits &= ~std::uint64_t(0) << (from & 63);
        if (bits) return word * 64 + static_cast<std::size_t>(__builtin_ctzll(bits));
    }
    return size();
}

void RetainedRange::pauseCaptures() {
    captureBackoff = static_cast<std::uint8_t>(std::min(32, std::max(1, captureBackoff * 2)));
    capturesToSkip = captureBackoff;
}

bool RetainedRange::skipCapture() {
    if (valid || capturesToSkip == 0) return false;
    --capturesToSkip;
    return true;
}

void RetainedRange::reset(std::size_t count) {
    valid = false;
    byteOffsets.assign(count + 1, 0);
    recordOffsets.assign(count + 1, 0);
    live.assign((count + 63) / 64, 0);
    liveCount = 0;
}

bool RetainedRange::matches(const RetainedRangeKey& other, const Node* const* current) const {
    // Once many children went live since the capture, visiting all and keeping anew is cheaper.
    const bool worn = liveCount - liveAtCapture > std::max<std::size_t>(8, size() / 8);
    return valid && !worn && key == other && (!sharedState || key.sharedEpoch == other.sharedEpoch) &&
           std::memcmp(children.data(), current, size() * sizeof(Node*)) == 0;
}

void RetainedRange::keep(const RetainedRangeKey& captured, const Node* const* current, const std::uint8_t* written) {
    const std::size_t count = captured.end - captured.begin;
    bool shared = false;
    for (std::size_t i = 0; i < count; ++i) {
        if (isLive(i)) continue;
        const std::uint32_t from = byteOffsets[i];
        if (!areSteadyDraws(written + from, byteOffsets[i + 1] - from, recordOffsets[i + 1] - recordOffsets[i],
                            shared))
            setLive(i);
    }
    if (liveCount > count / 2) return;
    key = captured;
    sharedState = shared;
    children.assign(current, current + count);
    bytes.assign(written, written + byteOffsets[count]);
    liveAtCapture = liveCount;
    valid = true;
    captureBackoff = 0;
}

void RetainedChildRecords::markLive(const Node* child, std::uint32_t index) {
    for (RetainedRange& range : ranges) {
        if (!range.valid || index < range.key.begin || index >= range.key.end) continue;
        const std::size_t i = index - range.key.begin;
        if (range.children[i] == child)
            range.setLive(i);
        else
            range.valid = false;  // not where it was kept: nothing kept can be trusted
    }
}

// ---- Node ----

void Node::markLiveInAncestors() {
    for (Node* node = this; node->parent_ && !node->liveInParent_; node = node->parent_) {
        node->liveInParent_ = true;
        if (RetainedChildRecords* kept = node->parent_->retainedRecords_) kept->markLive(node, node->retainIndex_);
    }
}

bool Node::visitChildrenRange(std::size_t begin, std::size_t end, std::uint32_t flags) {
    end = std::min(end, children_.size());
    if (begin >= end) return true;
    // Render-target and shadow passes write records of their own kind.
    if (end - begin < RetainedChildRecords::kMinChildren || isRenderTargetActive() || isShadowPassActive())
        return visitChildren(begin, end, flags);
    if (!retainedRecords_) retainedRecords_ = new RetainedChildRecords();
    RetainedRange& range = retainedRecords_->ranges[begin == 0 ? 0 : 1];
    if (range.skipCapture()) return visitChildren(begin, end, flags);
    const RetainedRangeKey key = RetainedRangeKey::of(static_cast<std::uint32_t>(begin),
                                                      static_cast<std::uint32_t>(end), flags, retainEpoch_,
                                                      modelViewTransform_);
    ZQCommandBuffer& buffer = *getCommandBuffer();
    if (range.matches(key, children_.data() + begin)) return replayChildren(range, buffer);
    return visitAndKeepChildren(range, key, buffer);
}

// Where each child's records start in the buffer, relative to the range's first, when a range
// is being kept.
struct RetainedChildOffsets {
    RetainedRange* range;
    ZQCommandBuffer* buffer;
    std::uint32_t start;
    std::int32_t recordsBefore;
    std::size_t begin;

    RetainedChildOffsets(RetainedRange* range, ZQCommandBuffer* buffer, std::size_t begin)
        : range(range), buffer(buffer), start(range ? buffer->getUsedSize() : 0),
          recordsBefore(range ? buffer->getRecordCount() : 0), begin(begin) {}
    void noteStart(std::size_t i) const {
        range->byteOffsets[i - begin] = buffer->getUsedSize() - start;
        range->recordOffsets[i - begin] = buffer->getRecordCount() - recordsBefore;
    }
    void setLive(std::size_t i) const { range->setLive(i - begin); }
};

// The lean visits of children[i] on, while they are lean sprites: answers the first child it
// did not visit. Inline in the children loop, each case without the others' tests.
template <bool kOffsets, bool kPlainPass>
[[gnu::always_inline]] inline std::size_t Node::visitLeanRun(const LeanRunChildren& at, std::size_t i,
                                                             SpriteVisitRun& outerRun,
                                                             const RetainedChildOffsets& offsets, bool& noneLive) {
    // A copy whose address stays here: the record stores, which may alias any memory, then
    // leave its values in registers.
    SpriteVisitRun run = outerRun;
    // The run the own visits get, made once rather than for each of them: they change only its
    // last loaded texture, kept equal to the loop's.
    SpriteVisitRun own = run;
    bool anyLive = false;
    for (; i < at.stop; ++i) {
        prefetchChildAhead(at.children, at.count, i);
        Node* child = at.children[i];
        const bool plainSprite = child->isLeanSpriteCandidate();
        if (!plainSprite && !child->isLeanCandidate<VisitKind::kOwnLean>()) break;
        if constexpr (kOffsets) offsets.noteStart(i);
        // Cleared first: outside a camera pass the visit's mark reads it.
        child->liveInParent_ = false;
        auto* sprite = static_cast<Sprite*>(child);
        LeanVisit done;
        if (plainSprite) {
            done = sprite->visitInRun<kPlainPass>(run);
        } else {
            own.loadedTexture = run.loadedTexture;
            done = sprite->visitOwnLean(own);
            run.loadedTexture = own.loadedTexture;
        }
        if (done == LeanVisit::kDeclined) break;
        const bool live = done == LeanVisit::kChanged;
        child->liveInParent_ = live;
        anyLive |= live;
        if constexpr (kOffsets)
            if (live) offsets.setLive(i);
    }
    outerRun.loadedTexture = run.loadedTexture;
    if (anyLive) noneLive = false;
    return i;
}

bool Node::visitChildren(std::size_t begin, std::size_t end, std::uint32_t flags, RetainedRange* range) {
    const RetainedChildOffsets offsets(range, range ? getCommandBuffer() : nullptr, begin);
    bool noneLive = true;
    // Render-target and shadow passes visit past kept ranges: a change there must mark them.
    const bool cameraPass = !isRenderTargetActive() && !isShadowPassActive();
    Node* const outerChild = visitingChild_;
    // Only other visits read it: set for each of them, and once for a pass that names none.
    if (!cameraPass) visitingChild_ = nullptr;
    const bool leanChildren = SpriteVisitRun::allows(flags, hasClipRect_);
    // Made at the first lean sprite: its flat children's matrices come from it.
    std::optional<FlatChildProduct> product;
    // Read again after any other visit, which may change what it holds.
    std::optional<SpriteVisitRun> run;
    // Lean visits leave the children as they are; any other visit may change them.
    LeanRunChildren at{children_.data(), children_.size(), std::min(end, children_.size())};
    for (std::size_t i = begin; i < at.stop; ++i) {
        Node* child = at.children[i];
        if (leanChildren && child->isLeanRunCandidate()) {
            if (!run) {
                if (!product) product.emplace(modelViewTransform_);
                run.emplace(modelViewTransform_, flags, &*product, cameraPass);
            }
            // Kept ranges come seldom: one road serves them.
            i = range                 ? visitLeanRun<true, false>(at, i, *run, offsets, noneLive)
                : run->isPlainPass() ? visitLeanRun<false, true>(at, i, *run, offsets, noneLive)
                                      : visitLeanRun<false, false>(at, i, *run, offsets, noneLive);
            if (i >= at.stop) break;
            // A child that is no lean sprite, or one that declined: the general visit.
            child = at.children[i];
        }
        prefetchChildAhead(at.children, at.count, i);
        if (range) offsets.noteStart(i);
        // A change during its own visit marks it live again. A live child's later changes stop
        // at it: this node must then not be kept by its own parent, which noneLive tells.
        child->liveInParent_ = false;
        if (cameraPass) visitingChild_ = child;
        child->visit(modelViewTransform_, flags);
        run.reset();
        at = {children_.data(), children_.size(), std::min(end, children_.size())};
        const bool live = !child->retainable_ || child->liveInParent_;
        child->liveInParent_ = live;
        if (live) {
            noneLive = false;
            if (range) offsets.setLive(i);
        }
    }
    visitingChild_ = outerChild;
    if (range) offsets.noteStart(end);
    return noneLive;
}

bool Node::visitAndKeepChildren(RetainedRange& range, const RetainedRangeKey& key, ZQCommandBuffer& buffer) {
    const std::size_t count = key.end - key.begin;
    range.reset(count);
    const std::uint32_t start = buffer.getUsedSize();
    const bool noneLive = visitChildren(key.begin, key.end, key.flags, &range);
    if (retainEpoch_ == key.epoch && children_.size() >= key.end)
        range.keep(key, children_.data() + key.begin, buffer.writtenAt(start));
    if (!range.valid) {
        range.pauseCaptures();
        return noneLive;
    }
    for (std::uint32_t k = 0; k < count; ++k) children_[key.begin + k]->retainIndex_ = key.begin + k;
    return range.liveCount == 0;
}

bool Node::replayChildren(RetainedRange& range, ZQCommandBuffer& buffer) {
    const std::size_t count = range.size();
    const std::uint32_t begin = range.key.begin;
    std::size_t runStart = 0;
    auto copyRun = [&](std::size_t runEnd) {
        const std::uint32_t from = range.byteOffsets[runStart], to = range.byteOffsets[runEnd];
        if (to > from)
            buffer.appendRecords(range.bytes.data() + from, to - from,
                                 range.recordOffsets[runEnd] - range.recordOffsets[runStart]);
    };
    // The bits are read afresh after each visit: a visit may mark a later sibling live.
    for (std::size_t i = range.nextLive(0); i < count; i = range.nextLive(runStart)) {
        copyRun(i);
        children_[begin + i]->visit(modelViewTransform_, range.key.flags);
        runStart = i + 1;
        if (retainEpoch_ != range.key.epoch) {
            // The visit changed the children: the rest are visited as they now stand.
            range.valid = false;
            visitChildren(begin + runStart, range.key.end, range.key.flags);
            return false;
        }
    }
    copyRun(count);
    return range.liveCount == 0;
}

}  // namespace engine
