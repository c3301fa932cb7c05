#pragma once
// A parent keeps the draw records its children wrote in a pass. The next pass copies them
// instead of visiting those children while nothing they depend on changed: the parent's own
// state, the flags, its transform, the camera, the textures' states and the children list.
// A child whose records may change (a changed one, or one that is not a plain node or sprite)
// is marked live and visited in every pass between the copied runs. Game thread.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/kit/Math.h"

namespace engine {

class Camera;
class Node;

// What a children range's records were written under.
struct RetainedRangeKey {
    std::uint32_t begin = 0, end = 0;
    std::uint32_t flags = 0;
    std::uint32_t epoch = 0;         // the parent's retainEpoch_
    std::uint32_t textureEpoch = 0;  // Texture2D::resStateEpoch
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
    // Kept under this key from these very children (a subclass may rearrange its children
    // without a change mark), and not worn out.
    bool matches(const RetainedRangeKey& other, const Node* const* current) const;
    // Keeps what was written from `start` when few enough children are live; the kept spans
    // must be steady sprite draws, any other child goes live.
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
