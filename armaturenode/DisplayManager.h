#pragma once
// A bone's display list and the node it currently shows. Each slot holds a display node (or
// none), its display data and, for skins with contours, a collider detector. Display types:
// 0 skin, 1 nested armature, 2 particle system, 3 plain sprite, 4 shader sprite, 5 none.
#include <memory>
#include <string>
#include <vector>

#include "armature/ArmatureData.h"
#include "engine/kit/Math.h"

namespace engine {
class Node;
}

namespace armature {

class Bone;
class BoneData;

constexpr int kDisplayNone = 5;

// The contours of a skin's texture data, moved with the display node.
class ColliderDetector {
public:
    explicit ColliderDetector(std::vector<ContourData> contours) : contours_(std::move(contours)) {}
    void setActive(bool active) { active_ = active; }
    bool isActive() const { return active_; }
    // The contours in armature space: the given transform applied to the texture's vertices.
    void updateTransform(const engine::Mat4& transform);
    const std::vector<ContourData>& getPlacedContours() const { return placed_; }

private:
    std::vector<ContourData> contours_;
    std::vector<ContourData> placed_;
    bool active_ = false;
};

struct DecorativeDisplay {
    DecorativeDisplay() = default;
    DecorativeDisplay(const DecorativeDisplay&) = delete;
    DecorativeDisplay& operator=(const DecorativeDisplay&) = delete;
    ~DecorativeDisplay();
    // Holds the node (retained), releasing the one held before.
    void setDisplay(engine::Node* node);

    engine::Node* display = nullptr;
    DataPtr<DisplayData> displayData;
    std::unique_ptr<ColliderDetector> colliderDetector;
};

class DisplayManager {
public:
    explicit DisplayManager(Bone* bone) : bone_(bone) {}
    DisplayManager(const DisplayManager&) = delete;
    DisplayManager& operator=(const DisplayManager&) = delete;
    ~DisplayManager();

    // Rebuilds the list from the bone data's displays, creating each node by its type.
    void initDisplayList(BoneData* boneData);
    // Fills slot index (appends when out of range); showing it again when it is current.
    void addDisplay(engine::Node* node, int index);
    void removeDisplay(int index);
    void changeDisplayWithIndex(int index, bool force);
    void changeDisplayWithName(const std::string& name, bool force);
    // A key frame without a display while one is forced: hidden for the frame, force kept.
    void hideForFrame();
    void setCurrentDecorativeDisplay(DecorativeDisplay* display);

    DecorativeDisplay* getCurrentDecorativeDisplay() const { return current_; }
    DecorativeDisplay* getDecorativeDisplayByIndex(int index) const;
    const std::vector<std::unique_ptr<DecorativeDisplay>>& getDecorativeDisplayList() const { return displays_; }
    engine::Node* getDisplayRenderNode() const { return renderNode_; }
    int getDisplayRenderNodeType() const { return displayType_; }
    int getCurrentDisplayIndex() const { return displayIndex_; }

    // Only with a render node: stored and set on it.
    void setVisible(bool visible);
    bool isVisible() const { return visible_; }
    // Whether the world point lies on the shown sprite.
    bool containPoint(float x, float y) const;
    // The render node's box in armature space; an empty rectangle without one.
    engine::Rect getBoundingBox() const;

    void setForceChangeDisplay(bool force) { forced_ = force; }
    bool isForceChangeDisplay() const { return forced_; }
    int getForcedIndex() const { return forcedIndex_; }

private:
    // Drops the render node (from its parent too) and shows nothing.
    void hideCurrent();

    std::vector<std::unique_ptr<DecorativeDisplay>> displays_;
    engine::Node* renderNode_ = nullptr;
    int displayType_ = kDisplayNone;
    DecorativeDisplay* current_ = nullptr;
    int displayIndex_ = -1;
    bool forced_ = false;
    int forcedIndex_ = -1;
    bool visible_ = true;
    Bone* bone_;
};

}  // namespace armature
