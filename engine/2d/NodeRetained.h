#pragma once
// A parent keeps the draw records its children wrote in a pass. The next pass copies them
// instead of visiting those children while nothing they depend on changed: the parent's own
// state, the flags, its transform, the camera, the textures' states, the shared draw state of
// registered kinds and the children list. A child whose records may change (a changed one, or
// one that is not a plain node or sprite nor a lean-visited sprite of a registered kind) is
// marked live and visited in every pass between the copied runs. Game thread.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/kit/Math.h"

namespace engine {

class Camera;
class Node;

// A draw record of a sprite subclass's lean visit that kept ranges may copy as they copy the
// sprite's: steady when its changed and colour bytes are 0. What such a record stands for also
// depends on state that the subclass's sprites share (their materials); its layer calls
// noteSharedDrawStateChange at every change of that state, and the ranges that kept one are
// visited again.
struct KeptDrawKind {
    std::uint16_t id = 0;
    std::uint32_t size = 0, changedByte = 0, colourByte = 0;
};
// Game thread, as the count below; a kind registered again is kept once.
void registerKeptDrawKind(const KeptDrawKind& kind);

namespace kept_draw_detail {
inline constinit std::uint32_t sharedEpoch = 1;
}  // namespace kept_draw_detail

// Counts the changes of that shared state; never 0. Inline: sprites read it in every visit.
inline std::uint32_t sharedDrawStateEpoch() { return kept_draw_detail::sharedEpoch; }
inline void noteSharedDrawStateChange() {
    if (++kept_draw_detail::sharedEpoch == 0) kept_draw_detail::sharedEpoch = 1;
}

// What a children range's records were written under.
struct RetainedRangeKey {
    std::uint32_t begin = 0, end = 0;
    std::uint32_t flags = 0;
    std::uint32_t epoch = 0;         // the parent's retainEpoch_
    std::uint32_t textureEpoch = 0;  // Texture2D::resStateEpoch
    std::uint32_t sharedEpoch = 0;   // sharedDrawStateEpoch, read by matches alone
    const Camera* camera = nullptr;
    std::uint16_t cameraFlag = 0;
    Mat4 parentTransform;

    // The key of the pass being visited.
    static RetainedRangeKey of(std::uint32_t begin, std::uint32_t end, std::uint32_t flags, std::uint32_t epoch,
                               const Mat4& parentTransform);
    bool operator==(const RetainedRangeKey& other) const;
};

struct RetainedRange {
    bool valid = false;
    RetainedRangeKey key;
    std::vector<const Node*> children;        // the children the records came from, in order
    std::vector<std::uint32_t> byteOffsets;   // where each child's records start, then the end
    std::vector<std::int32_t> recordOffsets;  // the same counted in records
    std::vector<std::uint64_t> live;          // one bit per child
    std::size_t liveCount = 0, liveAtCapture = 0;
    // A kept record is of a registered kind: the copy also stands for the shared state.
    bool sharedState = false;
    std::vector<std::uint8_t> bytes;
    // After a pass with too many live children, the next captures wait 1, 2, 4 ... 32 passes:
    // a subtree that changes in every frame pays for few copies.
    std::uint8_t captureBackoff = 0, capturesToSkip = 0;

    std::size_t size() const { return children.size(); }
    bool isLive(std::size_t i) const { return (live[i >> 6] >> (i & 63)) & 1; }
    void setLive(std::size_t i) {
        if (isLive(i)) return;
        live[i >> 6] |= std::uint64_t(1) << (i & 63);
        ++liveCount;
    }
    void pauseCaptures();
    // True (counting down) while captures wait.
    bool skipCapture();
    // The first live child at or after `from`; size() when none.
    std::size_t nextLive(std::size_t from) const;
    // Starts a capture of `count` children: nothing kept, nobody live.
    void reset(std::size_t count);
    // Kept under this key (with the shared state's count when it stands for it) from these
    // very children (a subclass may rearrange its children without a change mark), and not
    // worn out.
    bool matches(const RetainedRangeKey& other, const Node* const* current) const;
    // Keeps what was written from `start` when few enough children are live; the kept spans
    // must be steady draws of sprites or of registered kinds, any other child goes live.
    void keep(const RetainedRangeKey& captured, const Node* const* current, const std::uint8_t* written);
};

struct RetainedChildRecords {
    // Ranges shorter than this are visited: copying saves less than the bookkeeping costs.
    static constexpr std::size_t kMinChildren = 8;

    // Children below local Z 0, then the others.
    RetainedRange ranges[2];

    // The child at its index in a kept range changed.
    void markLive(const Node* child, std::uint32_t index);
};

}  // namespace engine
