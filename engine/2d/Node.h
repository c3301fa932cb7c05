#pragma once
// The scene-graph element. The kit's node model (position, rotation, scale, skew, anchor point
// and content size, local and global Z, tags and names, children, actions and schedules,
// cascaded colour and opacity) with this engine's changes: tree errors log a line with the
// script stack instead of asserting, a node never draws with GL (drawable subclasses own a
// render-thread twin reached only through records and posted tasks), and the visit carries
// clip rectangles, camera masks, a 32-bit draw-order key and pixel snapping.
// Game thread only.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Director.h"
#include "engine/base/DirectorScene.h"
#include "engine/base/HugePageHeap.h"
#include "engine/kit/Colors.h"
#include "engine/kit/Math.h"
#include "engine/kit/NodeTransform.h"

namespace engine {

class Action;
class ActionManager;
class Camera;
class Component;
class ComponentContainer;
class EventDispatcher;
class Event;
class EventListener;
class Touch;
class Scene;
class Scheduler;
class ShaderState;
class ZQCommandBuffer;
struct RetainedChildRecords;
struct RetainedRange;
struct RetainedRangeKey;
struct RetainedChildOffsets;
struct SpriteVisitRun;

// Visit flags handed from parent to child.
// The axis-aligned x-y bounds of a rectangle's four corners under the matrix.
Rect transformedRectBounds(const Mat4& t, const Rect& r);

namespace visit_flag {
constexpr std::uint32_t kTransformDirty = 1;
constexpr std::uint32_t kContentSizeDirty = 2;
constexpr std::uint32_t kDirtyMask = 3;
constexpr std::uint32_t kCameraChanged = 4;
constexpr std::uint32_t kSnap = 8;
constexpr std::uint32_t kDepthSorted = 16;
constexpr std::uint32_t kSharedKey = 32;
constexpr std::uint32_t kInsideView = 64;
constexpr std::uint32_t kOutsideView = 128;
}  // namespace visit_flag

// On the huge-page heap: every frame's visit walks the nodes, ten thousand of them on 4 KiB
// pages cost a TLB miss every few nodes.
class Node : public DirectorNode, public HugePageObject {
public:
    static Node* create();
    Node();
    ~Node() override;
    virtual bool init() { return true; }
    virtual std::string getDescription() const;

    bool isDestroyed() const { return destroyed_; }
    bool isRunning() const override { return running_; }

    // --- order ---
    virtual void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZOrder_; }
    virtual void setGlobalZOrder(float z);
    float getGlobalZOrder() const { return globalZOrder_; }
    void setGlobalZOrderRecursive(float z);
    virtual void setSecondDrawOrder(int order);
    std::uint8_t getSecondDrawOrder() const { return secondDrawOrder_; }
    void setSecondDrawOrderRecursive(int order);
    std::uint32_t getOrderOfArrival() const { return orderOfArrival_; }

    // --- transform setters (each returns early on an unchanged value) ---
    virtual void setScaleX(float s);
    virtual void setScaleY(float s);
    void setScaleZ(float s);
    virtual void setScale(float x, float y);
    virtual void setScale(float s);
    float getScaleX() const { return transformState_.scaleX; }
    float getScaleY() const { return transformState_.scaleY; }
    float getScaleZ() const { return transformState_.scaleZ; }
    // scaleX; logs a line (with the script stack) when scaleX and scaleY differ.
    float getScale() const;
    // Inline: a final class's own calls (an armature bone places itself every frame) take it
    // without a call.
    virtual void setPosition(float x, float y) {
        usingNormalizedPosition_ = false;
        if (x == transformState_.position.x && y == transformState_.position.y) return;
        transformState_.position.x = x, transformState_.position.y = y;
        markTransformDirty();
    }
    void setPosition(Vec2 p) { setPosition(p.x, p.y); }
    Vec2 getPosition() const { return {transformState_.position.x, transformState_.position.y}; }
    virtual void setPositionZ(float z);
    float getPositionZ() const { return transformState_.position.z; }
    void setPosition3D(Vec3 p);
    Vec3 getPosition3D() const { return transformState_.position; }
    void setNormalizedPosition(Vec2 p);
    Vec2 getNormalizedPosition() const { return normalizedPosition_; }
    virtual void setSkewX(float degrees);
    virtual void setSkewY(float degrees);
    float getSkewX() const { return transformState_.skewX; }
    float getSkewY() const { return transformState_.skewY; }
    virtual void setAnchorPoint(Vec2 anchor);
    Vec2 getAnchorPoint() const { return anchorPoint_; }
    Vec2 getAnchorPointInPoints() const { return transformState_.anchorPointInPoints; }
    virtual void setContentSize(Size size);
    virtual Size getContentSize() const { return contentSize_; }
    virtual void setVisible(bool visible);
    bool isVisible() const { return visible_; }
    bool isVisibleInTree() const;
    virtual void setRotation(float degrees);
    float getRotation() const { return transformState_.rotationZ_X; }
    virtual void setRotation3D(Vec3 degrees);
    Vec3 getRotation3D() const;
    virtual void setRotationQuat(Quaternion q);
    Quaternion getRotationQuat() const { return transformState_.rotationQuat; }
    virtual void setRotationSkewX(float degrees);
    virtual void setRotationSkewY(float degrees);
    float getRotationSkewX() const { return transformState_.rotationZ_X; }
    float getRotationSkewY() const { return transformState_.rotationZ_Y; }
    void setRotation3DOld(Vec3 degrees);
    void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return transformState_.ignoreAnchorPointForPosition; }
    void setAdditionalTransform(const Mat4* m);
    // Decomposes the matrix into position, rotation and scale.
    void setTransformFromMatrix(const Mat4& m);
    void setNodeToParentTransform(const Mat4& m);

    // --- transforms ---
    virtual const Mat4& getNodeToParentTransform() const;
    // The chain up to (not including) the ancestor, or to the root for null.
    Mat4 getNodeToParentTransform(const Node* ancestor) const;
    const Mat4& getParentToNodeTransform() const;
    // Billboards answer the transform they draw with.
    virtual Mat4 getNodeToWorldTransform() const;
    Mat4 getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }
    Mat4 transform(const Mat4& parentTransform) const { return parentTransform * getNodeToParentTransform(); }
    bool hasPendingTransformChange() const;
    // Visit flags of pending changes (0 for an invisible node); clears them.
    std::uint32_t takeDirtyFlags();
    const Mat4& getModelViewTransform() const { return modelViewTransform_; }
    Vec2 convertToNodeSpace(Vec2 world) const;
    Vec2 convertToWorldSpace(Vec2 local) const;
    Vec2 convertToNodeSpaceAR(Vec2 world) const { return convertToNodeSpace(world) - getAnchorPointInPoints(); }
    Vec2 convertToWorldSpaceAR(Vec2 local) const { return convertToWorldSpace(local + getAnchorPointInPoints()); }
    Vec3 convertToNodeSpace3D(Vec3 world) const { return getWorldToNodeTransform().transformPoint(world); }
    Vec3 convertToWorldSpace3D(Vec3 local) const { return getNodeToWorldTransform().transformPoint(local); }

    // --- bounding boxes and clip ---
    virtual Rect getBoundingBox() const;
    virtual Rect getBoundingBoxInWorldSpace() const;
    Rect getVisibleRect();
    // Scissor nodes keep the given rectangle as their inherited one and hand their own box down.
    virtual void setClipRect(const Rect& rect);
    virtual void clearClipRect();
    virtual const Rect& getClipRect() const { return clipRect_; }
    bool hasClipRect() const { return hasClipRect_; }
    bool isClipVisible() const { return clipVisible_; }

    // --- tree ---
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    virtual void addChild(Node* child, int localZOrder, int tag);
    void addChild(Node* child, int localZOrder);
    void addChild(Node* child);
    virtual Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    Node* getChildByNameRecursive(const std::string& name) const;
    const std::vector<Node*>& getChildren() const { return children_; }
    std::size_t getChildrenCount() const { return children_.size(); }
    bool hasChild(const Node* node) const;
    void setParent(Node* parent);
    Node* getParent() const { return parent_; }
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    virtual void removeChildAndDestroy(Node* child);
    virtual void reorderChild(Node* child, int localZOrder);
    virtual void sortAllChildren();
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    const std::string& getName() const { return name_; }
    void setName(const std::string& name);
    void* getUserData() const { return userData_; }
    void setUserData(void* data) { userData_ = data; }
    Ref* getUserObject() const { return userObject_; }
    void setUserObject(Ref* object);
    // The root when it is a scene.
    Scene* getScene() const;

    // --- life cycle ---
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void onExitTransitionDidStart() override;
    void cleanup() override;
    virtual void onExitAndCleanup();
    // Stops the node for good (actions, timers) while it stays in its parent.
    virtual void destroy();
    virtual void pause();
    virtual void resume();

    // --- actions and schedules (registered paused while the node is not running) ---
    Action* runAction(Action* action);
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActions();
    void stopAllActionsByTag(int tag);
    Action* getActionByTag(int tag) const;
    std::size_t getNumberOfRunningActions() const;
    void scheduleUpdate() { scheduleUpdateWithPriority(0); }
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    void schedule(const std::function<void(float)>& callback, float interval, const std::string& key);
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();
    // Runs the components' update when the node has any.
    virtual void update(float dt);
    ActionManager* getActionManager() const { return actionManager_; }
    void setActionManager(ActionManager* manager);
    Scheduler* getScheduler() const { return scheduler_; }
    void setScheduler(Scheduler* scheduler);

    // --- visit (run in every camera pass) ---
    void visit();
    virtual void visit(const Mat4& parentTransform, std::uint32_t parentFlags);
    void visit(const dmath::Mat4& parentTransform, std::uint32_t flags) override;
    virtual void draw(const Mat4& transform, std::uint32_t flags) {}
    std::uint32_t processParentFlags(const Mat4& parentTransform, std::uint32_t parentFlags);
    void updateClipCulling();
    bool isVisitableByVisitingCamera() const;
    bool updateVisitFlags(bool visibleByCamera, std::uint32_t& flags);
    // True when what the children and the node wrote can be kept for the next pass.
    bool visitChildrenAndDraw(bool drawSelf, std::uint32_t flags);
    // Draws at the visit's transform, its translation floored when the flags snap.
    void drawAt(std::uint32_t flags);
    // Steps 2 to 5 of the visit; ready = false keeps the node from drawing this pass.
    void visitAndDraw(const Mat4& parentTransform, std::uint32_t parentFlags, bool ready);
    // Runs in a visit whose flags carry a transform or size change.
    virtual void onVisitTransformDirty() {}
    // Inline: every drawn node writes its records through it.
    ZQCommandBuffer* getCommandBuffer() const { return Director::getInstance()->getCommandBuffer(); }
    // Marks what this node writes changed: the parent stops copying the records it kept of the
    // node's previous pass and visits it in every pass (and so on up the tree). Every change
    // that can alter what a visit writes calls it.
    void invalidateRetainedRecords() {
        ++retainEpoch_;
        // The mark first: it shares the visit fields' line, the parent link does not.
        if (liveInParent_ || !parent_) return;
        // Inside its parent's loop the mark alone is enough: the parent reads it when the visit
        // returns, and its own visit's answer carries it up the tree.
        if (parent_->visitingChild_ == this)
            liveInParent_ = true;
        else
            markLiveInAncestors();
    }

    // --- cameras and draw order ---
    virtual void setCameraMask(std::uint16_t mask, bool applyChildren = true);
    std::uint16_t getCameraMask() const { return cameraMask_; }
    bool isMultiCamera() const { return multiCamera_; }
    void setAutoChildCameraMask(bool on);
    void setDrawOrderKey(std::uint32_t key, bool recursive);
    std::uint32_t getDrawOrderKey() const { return drawOrderKey_; }
    // The anchor point's depth in the camera's view, x 100 truncated; 2 at or below 0.002.
    std::uint32_t getCameraDepth(const Camera* camera) const;
    void setNoDepthTest(bool on, bool recursive);
    bool isNoDepthTest() const { return noDepthTest_; }
    void setForce2DRender(bool on, bool recursive);
    bool isForce2DRender() const { return force2DRender_; }
    void setNodePosRoundUpInteger(bool on, bool recursive);
    void setStopVisitTreeOnDiffCam(bool on) {
        stopVisitTreeOnDiffCam_ = on;
        invalidateRetainedRecords();
    }
    void setOwnBySprite3D(bool on) { ownBySprite3D_ = on; }
    bool isOwnBySprite3D() const { return ownBySprite3D_; }

    // --- colour and opacity ---
    std::uint8_t getOpacity() const { return realOpacity_; }
    std::uint8_t getDisplayedOpacity() const { return displayedOpacity_; }
    virtual void setOpacity(std::uint8_t opacity);
    virtual void updateDisplayedOpacity(std::uint8_t parentOpacity);
    bool isCascadeOpacityEnabled() const { return cascadeOpacityEnabled_; }
    void setCascadeOpacityEnabled(bool on);
    const Color3B& getColor() const { return realColor_; }
    const Color3B& getDisplayedColor() const { return displayedColor_; }
    virtual void setColor(const Color3B& color);
    virtual void updateDisplayedColor(const Color3B& parentColor);
    bool isCascadeColorEnabled() const { return cascadeColorEnabled_; }
    void setCascadeColorEnabled(bool on);
    void setDisableParentCascadeColor(bool on);
    void setDisableParentCascadeOpacity(bool on);
    virtual void setOpacityModifyRGB(bool) {}
    virtual bool isOpacityModifyRGB() const { return false; }
    void updateCascadeOpacity();
    void disableCascadeOpacity();
    void updateCascadeColor();
    void disableCascadeColor();
    virtual void updateColor() {}

    // --- ray test ---
    // Type 0 tests the rectangle (rect, or the content rectangle for a zero rect), type 1 the
    // diamond inside it, any other type no area of this node; children test their content
    // rectangles when recursive. A hit lies at most 1.01 along end - start.
    virtual bool checkIntersectWithRay(Vec3 start, Vec3 end, Vec3* outPoint, bool recursive, bool returnIfFound,
                                       int type, const Rect& rect);
    // The same test with the given transform as this node's own world transform.
    bool checkIntersectWithRayAt(const Mat4& world, Vec3 start, Vec3 end, Vec3* outPoint, bool recursive,
                                 bool returnIfFound, int type, const Rect& rect);
    float intersectRayWithTransform(const Ray& ray, const Mat4& parentTransform, Vec3* outPoint, float best,
                                    bool recursive, bool returnIfFound, Vec3 p0, Vec3 p1, Vec3 p2);
    // 3D sprites test their boxes in place of the triangle.
    virtual float intersectRayWithWorld(const Ray& ray, const Mat4& world, Vec3* outPoint, float best, bool recursive,
                                        bool returnIfFound, Vec3 p0, Vec3 p1, Vec3 p2);
    // Three corners of the rectangle that span it: top left, bottom left, bottom right.
    static void contentCorners(const Rect& r, Vec3& p0, Vec3& p1, Vec3& p2);
    // Billboards re-orient at their next visit; other nodes pass the call to their children.
    virtual void updateBillboards() {
        for (Node* child : children_) child->updateBillboards();
    }

    // --- touch: one listener whose callbacks are the node's own operations ---
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);
    virtual void onTouchesBegan(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesMoved(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesEnded(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesCancelled(const std::vector<Touch*>& touches, Event* event);
    void setTouchEnabled(bool enabled);
    // Nodes of the chat window's scene send their listeners to the chat window's dispatcher;
    // the mark is set on the chat root and taken over by every node that enters below it.
    void setChatWndNode(bool on) { chatWndNode_ = on; }
    bool isChatWndNode() const { return chatWndNode_; }
    static void setChatEventDispatcher(EventDispatcher* dispatcher);
    EventDispatcher* eventDispatcher() const;
    bool isTouchEnabled() const { return touchEnabled_; }
    // kTouchModeOneByOne: one touch at a time; any other mode (0 among them): all touches at once.
    static constexpr int kTouchModeOneByOne = 1;
    virtual void setTouchMode(int mode);
    int getTouchMode() const { return touchMode_; }
    virtual void setSwallowsTouches(bool swallow);
    bool isSwallowsTouches() const { return swallowsTouches_; }
    EventListener* getTouchListener() const { return touchListener_; }

    // --- components (the container is made on first add and deleted when emptied) ---
    bool addComponent(Component* component);
    bool removeComponent(Component* component);
    bool removeComponent(const std::string& name);
    void removeAllComponents();
    // Null without components; a node without a container then has its update scheduled.
    Component* getComponent(const std::string& name);
    Component* getComponentByKind(std::uint8_t kind) const;

    // --- canvas link: the canvas node this node draws into (weakly held) ---
    virtual void connectToCanvas(Node* canvas, bool recursive);
    Node* getConnectedCanvas() const;

    // --- shader changes (sprites act on them; other nodes have no program to change) ---
    virtual void setShaderKind(int) {}
    virtual void getShaderState(ShaderState*) {}
    virtual void setShaderStateToProxy(ShaderState*) {}

protected:
    // Takes the key on to parts drawn outside the children. setDrawOrderKey calls it only when
    // forwardsDrawOrderKey_ is set, so plain nodes pay no virtual call on the visit path.
    virtual void forwardDrawOrderKey(std::uint32_t /*key*/) {}
    virtual void addChildHelper(Node* child, int localZOrder, int tag, const std::string& name, bool useTag);
    virtual void detachChild(Node* child, std::size_t index, bool cleanup);
    void markTransformDirty() {
        transformDirty_ = inverseDirty_ = true;
        transformUpdated_ = true;
        invalidateRetainedRecords();
    }
    void enterComponents();
    void exitComponents();
    void deleteComponents();
    // Re-creates the touch listener after a mode or swallow change.
    void renewTouchListener();
    bool sendTouchToScript(int kind, int phase, const void* touches, Event* event);
    // Stores a changed transform value and marks the transform dirty; nothing for an equal one.
    void assignTransformValue(float& field, float value);
    // After a rotation or skew setter: whether the node now turns or skews (turned_).
    void noteTurn() { turned_ = !node_transform_detail::isFlat(transformState_); }
    void _setLocalZOrder(int z) { localZOrder_ = z; }
    // Children with local Z below 0, sorted first; the rest follow. True when all of them
    // are retainable (see retainable_).
    bool visitChildrenRange(std::size_t begin, std::size_t end, std::uint32_t flags);
    // Visits the children, noting where each one's records start when `range` is given (it is
    // being kept); true when none of them is live (NodeRetained.cpp).
    bool visitChildren(std::size_t begin, std::size_t end, std::uint32_t flags, RetainedRange* range = nullptr);
    // The children as the loop last read them, and where it stops.
    struct LeanRunChildren {
        Node* const* children;
        std::size_t count;
        std::size_t stop;
    };
    template <bool kOffsets, bool kPlainPass>
    std::size_t visitLeanRun(const LeanRunChildren& at, std::size_t i, SpriteVisitRun& run,
                             const RetainedChildOffsets& offsets, bool& noneLive);
    // Visits the range and keeps what its steady children wrote.
    bool visitAndKeepChildren(RetainedRange& range, const RetainedRangeKey& key, ZQCommandBuffer& buffer);
    // Copies what was kept and visits the children marked live.
    bool replayChildren(RetainedRange& range, ZQCommandBuffer& buffer);
    void markLiveInAncestors();
    // The dynamic type as the visit needs it, found once: it never changes after construction.
    // kOwnLean: a sprite whose exact class has a lean visit of its own (Sprite::visitOwnLean).
    enum class VisitKind : std::uint8_t { kUnknown, kNode, kSprite, kOwnLean, kOther };
    VisitKind visitKind() const {
        if (visitKind_ == VisitKind::kUnknown) visitKind_ = findVisitKind();
        return visitKind_;
    }
    VisitKind findVisitKind() const;
    // A visible node of the kind (as visitKind found it) without normalized position, missed
    // move, pixel snapping, several cameras, clip rectangle or additional transform: the eight
    // bytes from visible_ compared as one word.
    template <VisitKind kKind>
    bool isLeanCandidate() const {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
        static_assert(offsetof(Node, useAdditionalTransform_) == offsetof(Node, visible_) + 7,
                      "the word's bytes are adjacent");
#pragma GCC diagnostic pop
        // The set bytes first: the word's constant fits an instruction's immediate.
        constexpr std::uint8_t kLean[8] = {1, std::uint8_t(kKind), 0, 0, 0, 0, 0, 0};
        std::uint64_t word;
        std::memcpy(&word, &visible_, sizeof word);
        return word == std::bit_cast<std::uint64_t>(kLean);
    }
    bool isLeanSpriteCandidate() const { return isLeanCandidate<VisitKind::kSprite>(); }
    // The children loop's lean run takes both kinds.
    bool isLeanRunCandidate() const {
        return isLeanSpriteCandidate() || isLeanCandidate<VisitKind::kOwnLean>();
    }
    // Exactly a Node or a Sprite: a subclass may write what its own state decides.
    bool isPlainForRetain() const {
        const VisitKind kind = visitKind();
        return kind == VisitKind::kNode || kind == VisitKind::kSprite;
    }
    // Children live apart on the heap. Loading the lines a moved child's visit reads (the
    // node's visit fields and the first fields of its class) a few children ahead lets the
    // misses overlap instead of stalling one by one. Always inlined: GCC takes a function that
    // only prefetches for one without effects and drops the call.
    // The children and their count come from the caller, which reads them once per loop.
    [[gnu::always_inline]] static void prefetchChildAhead(Node* const* children, std::size_t count, std::size_t i) {
        constexpr std::ptrdiff_t kAhead = 8, kLine = 64, kClassFields = 40;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
        constexpr std::ptrdiff_t kFirst = offsetof(Node, visible_), kLast = sizeof(Node) + kClassFields - 1;
#pragma GCC diagnostic pop
        // Nodes start on a line (the huge-page heap), and the visit fields start a line of their
        // own: one prefetch per line of the span.
        static_assert(kFirst % kLine == 0 && kLast - kFirst < 4 * kLine, "the visit fields fill four lines");
        if (i + kAhead >= count) return;
        const char* next = reinterpret_cast<const char*>(children[i + kAhead]);
        // Unrolled: the span is fixed, so the loop is a few prefetches with constant offsets.
#pragma GCC unroll 4
        for (std::ptrdiff_t line = kFirst; line < kLast; line += kLine) __builtin_prefetch(next + line);
    }
    // Shared by removeChildAndDestroy and detachChild: parent link, clip and cascade resets.
    void unlinkChild(Node* child);
    // Error line with the script stack appended.
    static void logTreeError(const char* format);

    // Read outside the visit of a frame, packed before the visit fields so that those start on
    // a cache line (checked in prefetchChildAhead): eight-byte fields first, then four, then
    // bytes.
    // The child this node's children loop is visiting in a camera pass, else null. Lean sprite
    // visits never read it, so the loop sets it only for the others.
    Node* visitingChild_ = nullptr;
    mutable Mat4* inverse_ = nullptr;
    std::string name_;
    void* userData_ = nullptr;
    Ref* userObject_ = nullptr;
    Scheduler* scheduler_ = nullptr;
    ActionManager* actionManager_ = nullptr;
    ComponentContainer* componentContainer_ = nullptr;
    EventListener* touchListener_ = nullptr;
    // The records the children wrote in the previous pass, while nothing changed (NodeRetained.cpp).
    RetainedChildRecords* retainedRecords_ = nullptr;
    Node* parent_ = nullptr;
    Mat4* additionalTransform_ = nullptr;
    // Transform state.
    Vec2 normalizedPosition_;
    Vec2 anchorPoint_;
    mutable Mat4 transform_;
    // Tree and order.
    std::uint32_t orderOfArrival_ = 0;
    int localZOrder_ = 0;
    // This node's index in the parent's children when the parent kept their records.
    std::uint32_t retainIndex_ = 0;
    int tag_ = -1;
    std::uint32_t hashOfName_ = 0;
    Rect clipRect_;
    int touchMode_ = kTouchModeOneByOne;
    int scriptType_ = 0;  // 1 when a script handler was installed at construction
    bool normalizedPositionDirty_ = false;
    bool forwardsDrawOrderKey_ = false;
    bool running_ = false;
    bool reorderChildDirty_ = false;
    bool isTransitionFinished_ = false;
    bool destroyed_ = false;
    // Colour.
    std::uint8_t displayedOpacity_ = 255, realOpacity_ = 255;
    Color3B displayedColor_, realColor_;
    bool cascadeColorEnabled_ = false, cascadeOpacityEnabled_ = false;
    bool disableParentCascadeColor_ = false, disableParentCascadeOpacity_ = false;
    // Visit choices.
    std::uint8_t secondDrawOrder_ = 3;
    bool noDepthTest_ = false, force2DRender_ = false, stopVisitTreeOnDiffCam_ = false, ownBySprite3D_ = false;
    bool autoChildCameraMask_ = false;
    bool swallowsTouches_ = true;
    bool touchEnabled_ = false;
    bool chatWndNode_ = false;

    // Read by every visit of every frame, kept together so that a visit touches few lines: a
    // moved sprite's visit reads nothing of the node outside visible_ ... contentSize_, and
    // last, so that its own class's first fields follow at once. With those, four lines.
    // A leaf's visit may take the lean road only when these eight bytes read as a visible
    // exact Sprite with none of the others set: one word (isLeanSpriteCandidate).
    // On an eight-byte boundary: the fields above end a byte before the line this one starts.
    alignas(8) bool visible_ = true;
    mutable VisitKind visitKind_ = VisitKind::kUnknown;
    bool usingNormalizedPosition_ = false;
    bool missedTransformChange_ = false;
    bool posRoundUpInteger_ = false;
    bool multiCamera_ = false;
    bool hasClipRect_ = false;
    bool useAdditionalTransform_ = false;
    bool transformUpdated_ = true;
    bool contentSizeDirty_ = true;
    std::uint16_t cameraMask_ = 1;
    bool clipVisible_ = true;
    // Set by this pass's visit: what it wrote depends on nothing but the node's state, the
    // flags, the parent's transform and the camera (a plain node or sprite, all the way down).
    bool retainable_ = false;
    // The parent visits this node in every pass instead of copying its kept records.
    bool liveInParent_ = false;
    // Written with inverseDirty_ by every transform setter.
    mutable bool transformDirty_ = true;
    float globalZOrder_ = 0;
    std::uint32_t drawOrderKey_ = 0;
    // Counts this node's own changes (invalidateRetainedRecords).
    std::uint32_t retainEpoch_ = 0;
    // Skewed, or turned other than about Z: kept by the setters (noteTurn), so that a moved
    // sprite's visit need not read those values to choose the flat product.
    bool turned_ = false;
    // Written with transformDirty_ by every transform setter: on the visit fields' line, which
    // those setters write anyway, so that a moved node's step touches no line for it alone.
    mutable bool inverseDirty_ = true;
    WeakRef* canvasRef_ = nullptr;
    std::vector<Node*> children_;
    Mat4 modelViewTransform_;
    NodeTransformState transformState_;
    Size contentSize_;
};

// new T, the init, autorelease; null (the half-made node deleted) when the init fails.
template <class T, class Init>
T* makeNode(Init init) {
    T* node = new T();
    if (!init(node)) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

template <class T>
T* createNode() {
    return makeNode<T>([](T* node) { return node->init(); });
}

// Hands a node's touch to its script: kind 2 with one touch, 3 with the touch list (a
// std::vector<Touch*>); phase 0 began, 1 moved, 2 ended, 3 cancelled. Answers the script's
// claim (used for began). Installed by the script host; nodes made without it send nothing.
using NodeTouchScriptHandler =
    std::function<bool(int kind, int phase, Node* node, const void* touchOrTouches, Event* event)>;
void setNodeTouchScriptHandler(NodeTouchScriptHandler handler);
// 1 while a handler is installed (nodes keep the value of their construction), else 0.
int nodeScriptTypeAtConstruction();

// FNV-1a over the bytes (offset basis 0x811C9DC5, prime 16777619).
std::uint32_t nodeNameHash(const std::string& name);

}  // namespace engine
