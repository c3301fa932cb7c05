#pragma once
// A layer of pages in a row (or a column) showing one page at a time: a drag moves them with
// the finger, the release snaps to the previous, next or same page (eased over 0.3 s when
// animated), and the scripts hear when a turn starts and ends. The pages are its children,
// clipped to its rectangle on screen by the scissor test between records 42 and 43; the page
// dots are drawn after the pages, or two icons stand in for them. Pages are counted from 1.
// Game thread.
#include <functional>
#include <string>
#include <vector>

#include "engine/2d/Layer.h"
#include "engine/base/Fence.h"

namespace engine {

class Sprite;
class ScrollLayerProxy;

class ScrollLayer : public Layer {
public:
    using Callback = std::function<void()>;
    static constexpr float kPageMoveSeconds = 0.3f;

    static ScrollLayer* create();
    ScrollLayer() = default;
    ~ScrollLayer() override;
    bool init() override;
    void onRelease() override;
    bool isSafeToDelete() override { return fence_.isPassed(); }

    // Null entries end the list. Touch on, current page 1, animated, drag lengths 30 and 100.
    bool initWithLayers(const std::vector<Node*>& pages, int widthOffset, bool vertical);
    void addLayer(Node* page);
    void insertLayerAtIndex(Node* page, int index);
    void removeLayer(Node* page);
    void removeLayerAtIndex(int index);
    void removeAllLayers();
    // Index from 0; an index outside the pages does nothing.
    void setCurrentLayer(int index, bool withCallbacks);
    void moveToPage(int page, bool withCallbacks);
    int getCurrentPage() const { return currentPage_; }
    int getTotalLayer() const { return static_cast<int>(pages_.size()); }
    Node* getLayer(int index) const;
    bool hasPageList() const { return hasPageList_; }
    bool isVertical() const { return vertical_; }
    int getPageWidthStep() const { return pageWidthStep_; }
    int getPageHeightStep() const { return pageHeightStep_; }

    void setIsAction(bool on) { isAction_ = on; }
    bool getIsAction() const { return isAction_; }
    // The indicators' base point, (0, 0): what scripts read as the layer's position. The engine
    // keeps the node's real position for actions and transforms.
    Vec2 getOrigin() const { return origin_; }
    void setMinimumTouchLengthToSlide(int length) { minimumToSlide_ = length; }
    void setMinimumTouchLengthToChangePage(int length) { minimumToChangePage_ = length; }
    void setShowPagesIndicator(bool show);
    bool isShowPagesIndicator() const { return showPagesIndicator_; }
    // Fractions of the width and height, and the distance between dots or icons.
    void setPagesIndicatorPosition(float xFactor, float yFactor, float spacing);
    void setCustomizedPagesIndicator(const std::string& activeIcon, const std::string& inactiveIcon);
    const std::vector<Sprite*>& getIndicatorSprites() const { return indicatorSprites_; }
    void setScrollStartCallback(Callback callback) { scrollStart_ = std::move(callback); }
    void setScrollEndCallback(Callback callback) { scrollEnd_ = std::move(callback); }
    // Touches begin a drag only inside it (node space); a zero rectangle: anywhere the node's
    // own touch handling accepts.
    void setTouchArea(const Rect& area) { touchArea_ = area; }

    // The content size; the page steps are the size along the axis less the width offset.
    void setScrollSize(Size size);
    void setContentSize(Size size) override { setScrollSize(size); }
    const Rect& getClipRect() const override { return scrollClipRect_; }
    void setClipRect(const Rect& rect) override;

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void visit(const Mat4& parentTransform, std::uint32_t parentFlags) override;
    using Node::visit;

    ScrollLayerProxy* getProxy() const { return proxy_; }

private:
    void updatePages();
    void placePages();
    void updateClipRect();
    void updatePagesIndicator();
    void postIndicatorPoints();
    float indicatorX(int index) const;
    Vec2 touchInNodeSpace(Touch* touch) const;
    // The touch's coordinate along the scroll axis, in node space.
    float axisCoordinate(Touch* touch) const;
    void releasePages();
    void releaseIndicatorSprites();
    void callStart() const;
    void callEnd() const;

    ScrollLayerProxy* proxy_ = nullptr;
    RenderFence fence_;
    int pageHeightStep_ = 0, pageWidthStep_ = 0;
    int currentPage_ = 0;
    int touchStart_ = 0;
    bool vertical_ = false;
    int minimumToSlide_ = 0, minimumToChangePage_ = 0;
    bool showPagesIndicator_ = true;
    bool sliding_ = false;
    int widthOffset_ = 0;
    Vec2 origin_;
    bool isAction_ = false;
    bool hasPageList_ = false;
    std::vector<Node*> pages_;              // each retained
    std::vector<Sprite*> indicatorSprites_;  // the inactive icons by page, then the active one; retained
    Callback scrollStart_, scrollEnd_;
    Rect scrollClipRect_;
    bool clipRectChanged_ = false;
    Rect touchArea_;
    float indicatorXFactor_ = 0.5f, indicatorYFactor_ = 0.125f, indicatorSpacing_ = 16.0f;
    bool indicatorDirty_ = false;
};

}  // namespace engine
