#pragma once
// The records armatures are built from: bone trees with their displays, movements with their
// per-bone key frames, and image sizes with pivots and contours. Records are shared by the
// registry and the armatures that use them; they are made by a decoder (on any thread) and
// only handed over whole.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Ref.h"

namespace armature {

// An owning pointer to a counted record.
template <typename T>
class DataPtr {
public:
    DataPtr() = default;
    explicit DataPtr(T* adopted) : p_(adopted) {}
    DataPtr(const DataPtr& o) : p_(o.p_) { if (p_) p_->retain(); }
    DataPtr(DataPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    template <typename U>
    DataPtr(DataPtr<U> o) : p_(o.release()) {}  // NOLINT: a derived record converts like a pointer
    DataPtr& operator=(DataPtr o) noexcept { std::swap(p_, o.p_); return *this; }
    ~DataPtr() { if (p_) p_->release(); }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    // Gives up the reference to the caller.
    T* release() { return std::exchange(p_, nullptr); }

private:
    T* p_ = nullptr;
};

template <typename T, typename... Args>
DataPtr<T> makeData(Args&&... args) { return DataPtr<T>(new T(std::forward<Args>(args)...)); }

// A bone's or key frame's pose; skews are radians.
struct NodeTransform {
    float x = 0, y = 0;
    int zOrder = 0;
    float skewX = 0, skewY = 0;
    float scaleX = 1, scaleY = 1;
    float tweenRotate = 0;
    bool isUseColorInfo = false;
    int a = 255, r = 255, g = 255, b = 255;
};

enum DisplayType {
    CS_DISPLAY_SPRITE = 0,
    CS_DISPLAY_ARMATURE = 1,
    CS_DISPLAY_PARTICLE = 2,
    CS_DISPLAY_SPRITE_SLOT = 3,
    CS_DISPLAY_SHADER_SPRITE_SLOT = 4,
};

class DisplayData : public engine::SimpleRef {
public:
    DisplayData(int type, std::string name) : displayType(type), displayName(std::move(name)) {}
    int displayType;
    std::string displayName;
};

// Sprites, the two run-time slots and the empty slots of unknown types.
class SpriteDisplayData : public DisplayData {
public:
    using DisplayData::DisplayData;
    NodeTransform skinData;
};

class ArmatureDisplayData : public DisplayData {
public:
    explicit ArmatureDisplayData(std::string name) : DisplayData(CS_DISPLAY_ARMATURE, std::move(name)) {}
};

class ParticleDisplayData : public DisplayData {
public:
    explicit ParticleDisplayData(std::string name) : DisplayData(CS_DISPLAY_PARTICLE, std::move(name)) {}
};

// On a line of its own: a bone pass adds the setup pose (the transform's first fields) to every
// bone's pose.
class alignas(64) BoneData : public engine::SimpleRef {
public:
    NodeTransform transform;
    std::string name;
    std::string parentName;
    std::vector<DataPtr<DisplayData>> displayDataList;
};

class ArmatureData : public engine::SimpleRef {
public:
    std::string name;
    float dataVersion = 0;
    std::map<std::string, DataPtr<BoneData>> boneDataDic;
};

// What a tween reads every frame (the pose, the frame number, easing and whether it tweens)
// comes first, on as few cache lines as it fits.
struct FrameFields {
    NodeTransform transform;
    int frameID = 0;
    int tweenEasing = 0;
    bool isTween = true;
    int displayIndex = 0;
    int blendSrc = 1, blendDst = 771;
    std::string strEvent;
    int duration = 1;
    std::vector<float> easingParams;
};

class FrameData : public engine::SimpleRef, public FrameFields {};

// The six values of a pose a tween eases.
struct PoseValues {
    float x = 0, y = 0, skewX = 0, skewY = 0, scaleX = 1, scaleY = 1;
};

// A key frame laid flat for a tween's frame step (one cache line, starting one): its
// frame number, the next key's (NaN past the last: the search reads one key a step) and the
// span to it as the step compares and divides them, its easing, and the poses it eases from and
// into (the next key's, turned by this key's turns; its own when it does not tween).
struct alignas(64) FlatKey {
    float frame = 0;
    float next = 0;
    float span = 0;
    std::uint8_t easing = 0;  // a number no curve has is 0: both ease linearly
    bool tweens = false;  // eases into the next key
    bool colour = false;  // it or the key it eases into carries colour
    PoseValues from, to;
};

class MovementBoneData : public engine::SimpleRef {
public:
    float delay = 0;
    float scale = 1;
    float duration = 0;
    std::string name;
    // What every frame step reads, from here to laidFrames, on one line: the tracks of all the
    // armatures that play a movement share it.
    alignas(64) std::vector<DataPtr<FrameData>> frameList;
    // frameList laid flat (and one key past its end), made again whenever a tween starts the
    // track. With them, the number of frames when they are in order (no frame number below the
    // one before it), else 0: a key search may start at a key below it; and the number of
    // frames they were laid from, which a frame step compares with the list's.
    std::vector<FlatKey> flatKeys;
    unsigned orderedKeys = 0;
    unsigned laidFrames = 0;
};
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(MovementBoneData, laidFrames) + sizeof(unsigned) - offsetof(MovementBoneData, frameList) <= 64,
              "a frame step's fields fit a line");
#pragma GCC diagnostic pop

class MovementData : public engine::SimpleRef {
public:
    std::string name;
    int duration = 0;
    float scale = 1;
    int durationTo = 0;     // blend-in frames
    int durationTween = 0;  // 0: over the whole duration
    bool loop = true;
    int tweenEasing = 0;
    std::map<std::string, DataPtr<MovementBoneData>> movBoneDataDic;
};

class AnimationData : public engine::SimpleRef {
public:
    std::string name;
    std::map<std::string, DataPtr<MovementData>> movementDataDic;
    std::vector<std::string> movementNames;  // file order, duplicates kept
};

struct ContourVertex {
    float x = 0, y = 0;
};

struct ContourData {
    std::vector<ContourVertex> vertexList;
};

class TextureData : public engine::SimpleRef {
public:
    std::string name;
    float width = 0, height = 0;
    float pivotX = 0.5f, pivotY = 0.5f;
    std::vector<ContourData> contourDataList;
};

}  // namespace armature
