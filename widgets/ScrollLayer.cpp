/*
 * Shows a row or column of pages and moves between them by drag or by call. pages_ holds its own
 * reference to each page in display order, and currentPage_ counts from 1. Adding or removing a
 * page goes through updatePages, which renews the step sizes and snaps to the current page;
 * touches and setCurrentLayer end in moveToPage, which positions pages and icons. visit renews the
 * clip rectangle when something changed and brackets the children's draw commands with a begin and
 * an end record.
 */
#include "widgets/ScrollLayer.h"

#include <algorithm>
#include <cmath>

#include "engine/2d/ActionEase.h"
#include "engine/2d/ActionInstant.h"
#include "engine/2d/ActionSequence.h"
#include "engine/2d/ActionTransform.h"
#include "engine/2d/ClippingNode.h"
#include "engine/2d/GroupRenderNodeCommands.h"
#include "engine/2d/SceneServices.h"
#include "engine/2d/Sprite.h"
#include "engine/base/CommandHandlersCore.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/window/Touch.h"
#include "files/FileUtils.h"
#include "widgets/ScrollLayerProxy.h"

namespace engine {
namespace {

constexpr const char* kSource = "engine/extensions/spritex/CCScrollLayer";

}  // namespace

ScrollLayer* ScrollLayer::create() {
    return createNode<ScrollLayer>([](ScrollLayer& layer) { return layer.init(); });
}

bool ScrollLayer::init() {
    if (!Layer::init()) return false;
    ensureScrollLayerCommandHandlers();
    // The twin stands in for the layer in draw records and render tasks, which carry proxy_ and
    // not the layer itself.
    renewTwin(proxy_, this, &ScrollLayerProxy::layer);
    return true;
}

ScrollLayer::~ScrollLayer() {
    releasePages();
    releaseIndicatorSprites();
}

void ScrollLayer::onRelease() { releaseTwin(proxy_, &ScrollLayerProxy::layer, fence_); }

void ScrollLayer::releasePages() {
    for (Node* page : pages_) {
        // A page that outlives the layer must not call back into it.
        page->stopAllActions();
        page->release();
    }
    pages_.clear();
}

void ScrollLayer::releaseIndicatorSprites() {
    for (Sprite* sprite : indicatorSprites_) sprite->release();
    indicatorSprites_.clear();
}

void ScrollLayer::callStart() const {
    if (scrollStart_) scrollStart_();
}

void ScrollLayer::callEnd() const {
    if (scrollEnd_) scrollEnd_();
}

// ---- pages ----

bool ScrollLayer::initWithLayers(const std::vector<Node*>& pages, int widthOffset, bool vertical) {
    // vertical_ and widthOffset_ must be set before setScrollSize, which derives the page steps
    // from them.
    vertical_ = vertical;
    setTouchEnabled(true);
    widthOffset_ = widthOffset;
    isAction_ = true;
    currentPage_ = 1;
    origin_ = Vec2();
    setScrollSize(getContentSize());
    minimumToSlide_ = 30;
    minimumToChangePage_ = 100;
    // Old pages leave the child list before releasePages gives up the reference held here, so a
    // page is still alive while it is being removed.
    for (Node* page : pages_) removeChild(page, true);
    releasePages();
    hasPageList_ = true;
    // A null entry ends the list: of a page, a null and another page, just the first is added.
    for (std::size_t c = 0; c < pages.size() && pages[c]; ++c) {
        Node* page = pages[c];
        const float step = static_cast<float>(c);
        page->setPosition(vertical ? Vec2(0, step * pageHeightStep_) : Vec2(step * pageWidthStep_, 0));
        addChild(page, getLocalZOrder(), static_cast<int>(c));
        page->retain();
        pages_.push_back(page);
    }
    contentSizeDirty_ = true;
    return true;
}

void ScrollLayer::addLayer(Node* page) { insertLayerAtIndex(page, getTotalLayer()); }

void ScrollLayer::insertLayerAtIndex(Node* page, int index) {
    if (!page) return;
    hasPageList_ = true;
    // Positions out of range are pulled to the ends: with 3 pages, 9 appends and -1 inserts in
    // front.
    index = std::clamp(index, 0, getTotalLayer());
    page->retain();
    pages_.insert(pages_.begin() + index, page);
    addChild(page);
    updatePages();
}

void ScrollLayer::removeLayer(Node* page) {
    const auto at = std::find(pages_.begin(), pages_.end(), page);
    if (at != pages_.end()) removeLayerAtIndex(static_cast<int>(at - pages_.begin()));
}

void ScrollLayer::removeLayerAtIndex(int index) {
    if (index < 0 || index >= getTotalLayer()) return;
    Node* page = pages_[static_cast<std::size_t>(index)];
    pages_.erase(pages_.begin() + index);
    // The reference taken on insertion keeps the page alive through removeChild, so release comes
    // after it.
    removeChild(page, true);
    page->release();
    updatePages();
}

void ScrollLayer::removeAllLayers() {
    for (Node* page : pages_) removeChild(page, true);
    releasePages();
    updatePages();
}

Node* ScrollLayer::getLayer(int index) const {
    return index >= 0 && index < getTotalLayer() ? pages_[static_cast<std::size_t>(index)] : nullptr;
}

void ScrollLayer::setScrollSize(Size size) {
    Node::setContentSize(size);
    // Steps are cut to whole points. A width of 320 with widthOffset_ 20 gives a step of 300, so
    // 20 points of the next page stay in view; a vertical layer takes the offset off the height
    // instead.
    pageWidthStep_ = static_cast<int>(vertical_ ? size.width : size.width - static_cast<float>(widthOffset_));
    pageHeightStep_ = static_cast<int>(vertical_ ? size.height - static_cast<float>(widthOffset_) : size.height);
    placePages();
}

void ScrollLayer::placePages() {
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        const float step = static_cast<float>(i);
        pages_[i]->setPosition(vertical_ ? Vec2(0, step * pageHeightStep_) : Vec2(step * pageWidthStep_, 0));
    }
}

void ScrollLayer::updatePages() {
    // This lays the pages out from the first one, so a moveToPage has to follow to bring the
    // current page back.
    setScrollSize(getContentSize());
    const bool animated = isAction_;
    // Switched off so that the pages snap into place without animation; the old setting returns at
    // the end.
    isAction_ = false;
    // The number is kept, not the page: after an insertion in front, the same number shows a
    // different page. A number past the end falls back to 1, as when page 3 of 3 is current and
    // one is removed.
    if (currentPage_ >= 1 && currentPage_ <= getTotalLayer()) {
        moveToPage(currentPage_, false);
    } else if (hasPageList_) {
        currentPage_ = 1;
        moveToPage(1, false);
    }
    isAction_ = animated;
}

void ScrollLayer::setCurrentLayer(int index, bool withCallbacks) {
    if (index < 0 || index >= getTotalLayer()) return;
    moveToPage(index + 1, withCallbacks);
}

void ScrollLayer::moveToPage(int page, bool withCallbacks) {
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        Node* node = pages_[i];
        // Distance in steps from the page to show, which gets 0: for page 3, the second entry has
        // 1 - 3 + 1 = -1 and lands one step to the left. Vertical layers negate it, so later pages
        // lie lower.
        const int offset = static_cast<int>(i) - page + 1;
        const Vec2 target = vertical_ ? Vec2(0, static_cast<float>(-offset * pageHeightStep_))
                                      : Vec2(static_cast<float>(offset * pageWidthStep_), 0);
        // The callbacks hang on the first page, so they run once per move however many pages there
        // are, and not at all for an empty list.
        const bool first = i == 0 && withCallbacks;
        if (isAction_) {
            // Drops a move still under way together with its pending callEnd, and also any other
            // action running on the page node.
            node->stopAllActions();
            FiniteTimeAction* move = EaseSineOut::create(MoveTo::create(kPageMoveSeconds, target));
            if (first) {
                callStart();
                node->runAction(Sequence::createWithTwoActions(move, CallFunc::create([this] { callEnd(); })));
            } else {
                node->runAction(move);
            }
        } else {
            node->setPosition(target);
            if (first) {
                callStart();
                callEnd();
            }
        }
    }
    if (!indicatorSprites_.empty()) {
        // Icons made for fewer pages than there are now: the missing ones are skipped.
        Sprite* active = indicatorSprites_.back();
        active->setPosition(indicatorX(page - 1), active->getPosition().y);
        const int icons = static_cast<int>(indicatorSprites_.size()) - 1;
        // The old page's icon is shown before the new one is hidden; in this order a move to the
        // same page still ends with its inactive icon hidden.
        if (currentPage_ >= 1 && currentPage_ <= icons) indicatorSprites_[std::size_t(currentPage_ - 1)]->setVisible(true);
        if (page >= 1 && page <= icons) indicatorSprites_[std::size_t(page - 1)]->setVisible(false);
    }
    currentPage_ = page;
}

// ---- indicators ----

float ScrollLayer::indicatorX(int index) const {
    const float n = static_cast<float>(getTotalLayer());
    // The row is centred on the factor times the width: 3 pages, spacing 20, factor 0.5 and width
    // 320 give 140, 160 and 180 when origin_ is zero.
    return origin_.x + ((static_cast<float>(index) - (n - 1) * 0.5f) * indicatorSpacing_ +
                        indicatorXFactor_ * getContentSize().width);
}

void ScrollLayer::setShowPagesIndicator(bool show) {
    if (show && !showPagesIndicator_) indicatorDirty_ = true;  // the dots are computed at the next visit
    showPagesIndicator_ = show;
}

void ScrollLayer::setPagesIndicatorPosition(float xFactor, float yFactor, float spacing) {
    indicatorXFactor_ = xFactor;
    indicatorYFactor_ = yFactor;
    indicatorSpacing_ = spacing;
    // Icons are moved at once; drawn dots wait for the next visit.
    if (!indicatorSprites_.empty()) {
        updatePagesIndicator();
    } else if (showPagesIndicator_) {
        indicatorDirty_ = true;
    }
}

void ScrollLayer::setCustomizedPagesIndicator(const std::string& activeIcon, const std::string& inactiveIcon) {
    if (!hasPageList_) return;
    showPagesIndicator_ = false;  // the icons replace the drawn dots
    FileUtils* files = FileUtils::getInstance();
    const char* function = "engine::extension::ScrollLayer::setCustomizedPagesIndicator";
    const std::string active = files->fullPathForFilename(activeIcon);
    const std::string inactive = files->fullPathForFilename(inactiveIcon);
    if (active.empty())
        logResError(kSource, function, "ERROR_RES", activeIcon.c_str(), kResLoading,
                    "setCustomizedPagesIndicator::activedIcon not found!");
    if (inactive.empty())
        logResError(kSource, function, "ERROR_RES", inactiveIcon.c_str(), kResLoading,
                    "setCustomizedPagesIndicator::unactivedIcon not found!");
    for (Sprite* sprite : indicatorSprites_) removeChild(sprite, true);
    releaseIndicatorSprites();
    // A missing icon leaves its sprites without a texture.
    auto icon = [](const std::string& path) {
        Sprite* sprite = path.empty() ? nullptr : Sprite::create(path);
        return sprite ? sprite : Sprite::create();
    };
    const int n = getTotalLayer();
    // One pass more than there are pages: the extra sprite is the active icon, and moveToPage and
    // updatePagesIndicator rely on it being last. Tags continue after those of initWithLayers:
    // with 3 pages tagged 0 to 2, the icons get 3 to 5 and the active one 6.
    for (int i = 0; i <= n; ++i) {
        Sprite* sprite = icon(i < n ? inactive : active);
        addChild(sprite, getLocalZOrder(), i < n ? i + n : 2 * n);
        if (i < n && i + 1 == currentPage_) sprite->setVisible(false);
        sprite->retain();
        indicatorSprites_.push_back(sprite);
    }
    updatePagesIndicator();
}

void ScrollLayer::updatePagesIndicator() {
    if (indicatorSprites_.empty()) return;
    const float y = origin_.y + std::ceil(indicatorYFactor_ * getContentSize().height);
    const int icons = static_cast<int>(indicatorSprites_.size()) - 1;
    for (int i = 0; i < icons; ++i) indicatorSprites_[std::size_t(i)]->setPosition(indicatorX(i), y);
    indicatorSprites_.back()->setPosition(indicatorX(currentPage_ - 1), y);
}

void ScrollLayer::postIndicatorPoints() {
    IndicatorLayout layout;
    layout.count = getTotalLayer();
    layout.contentSize = getContentSize();
    layout.origin = origin_;
    layout.nodeToWorld = getNodeToWorldTransform();
    layout.xFactor = indicatorXFactor_;
    layout.yFactor = indicatorYFactor_;
    layout.spacing = indicatorSpacing_;
    // The lambda holds copies of the layout and of the twin's pointer, so the task does not read
    // the layer's fields when it runs.
    ThreadTaskManager::getInstance()->postRenderTask([twin = proxy_, layout] { twin->setIndicatorPoints(layout); });
}

// ---- touches ----

Vec2 ScrollLayer::touchInNodeSpace(Touch* touch) const {
    const dmath::Vec2 gl = Director::getInstance()->convertToGL(touch->getLocationInView());
    return convertToNodeSpace(Vec2(gl.x, gl.y));
}

float ScrollLayer::axisCoordinate(Touch* touch) const {
    const Vec2 local = touchInNodeSpace(touch);
    return vertical_ ? local.y : local.x;
}

bool ScrollLayer::onTouchBegan(Touch* touch, Event* event) {
    touchStart_ = static_cast<int>(axisCoordinate(touch));
    sliding_ = false;
    const bool accepted = Layer::onTouchBegan(touch, event);
    if (touchArea_ == Rect()) return accepted;
    return !accepted && touchArea_.containsPoint(touchInNodeSpace(touch));
}

void ScrollLayer::onTouchMoved(Touch* touch, Event* event) {
    const float at = axisCoordinate(touch);
    if (!sliding_ && std::fabs(at - static_cast<float>(touchStart_)) >= static_cast<float>(minimumToSlide_)) {
        sliding_ = true;
        // Measuring restarts here, so the pages follow the finger without a jump. onTouchEnded
        // counts from the same point: a horizontal drag from 200 that starts sliding at 170 must
        // end below 70 to pass a threshold of 100.
        touchStart_ = static_cast<int>(at);
        callStart();
    }
    if (sliding_) {
        const float moved = at - static_cast<float>(touchStart_);
        for (std::size_t i = 0; i < pages_.size(); ++i) {
            const int offset = static_cast<int>(i) - currentPage_ + 1;
            pages_[i]->setPosition(vertical_ ? Vec2(0, moved - static_cast<float>(offset * pageHeightStep_))
                                             : Vec2(static_cast<float>(offset * pageWidthStep_) + moved, 0));
        }
    }
    Layer::onTouchMoved(touch, event);
}

void ScrollLayer::onTouchEnded(Touch* touch, Event* event) {
    const int d = static_cast<int>(axisCoordinate(touch)) - touchStart_;
    const bool hasNext = currentPage_ < getTotalLayer(), hasPrevious = currentPage_ >= 2;
    int page = currentPage_;
    // Horizontal: dragging left shows the next page; vertical: dragging down the previous one.
    if (d < -minimumToChangePage_) {
        if (vertical_ ? hasPrevious : hasNext) page += vertical_ ? -1 : 1;
    } else if (d > minimumToChangePage_) {
        if (vertical_ ? hasNext : hasPrevious) page += vertical_ ? 1 : -1;
    }
    // Called even when the page is unchanged, since this is what brings the pages back after a
    // short drag; the callbacks run then too.
    moveToPage(page, true);
    Layer::onTouchEnded(touch, event);
}

// ---- drawing ----

void ScrollLayer::setClipRect(const Rect& rect) {
    clipRect_ = rect;
    hasClipRect_ = true;
    // Makes the next visit apply the rectangle even if no transform changed.
    clipRectChanged_ = true;
}

void ScrollLayer::updateClipRect() {
    Rect rect = getBoundingBoxInWorldSpace();
    // Both rectangles are in world space; the one that was set can narrow the visible area but not
    // enlarge it.
    if (hasClipRect_) rect = rectIntersection(rect, clipRect_);
    scrollClipRect_ = rect;
    for (Node* child : children_) child->setClipRect(rect);
    clipRectChanged_ = false;
}

void ScrollLayer::visit(const Mat4& parentTransform, std::uint32_t parentFlags) {
    if (!visible_) return;
    std::uint32_t flags = processParentFlags(parentTransform, parentFlags);
    const bool visibleByCamera = isVisitableByVisitingCamera();
    if (!updateVisitFlags(visibleByCamera, flags)) return;
    // Has to follow processParentFlags, since the world bounding box and the dots both depend on
    // the layer's current transform.
    if ((flags & visit_flag::kDirtyMask) || clipRectChanged_ || indicatorDirty_) {
        updateClipRect();
        if (showPagesIndicator_) postIndicatorPoints();
        indicatorDirty_ = false;
    }
    const bool hasArea = scrollClipRect_.size.width > 0 && scrollClipRect_.size.height > 0;
    Director* director = Director::getInstance();
    director->pushMatrix(MatrixStack::ModelView, toDirectorMatrix(modelViewTransform_));
    if (visibleByCamera && hasArea) {
        const std::uint32_t temporary = isRenderTargetActive() ? 1 : 0;
        if (std::uint8_t* record = beginCommandRecord(*getCommandBuffer(), ScrollLayerBeginRecord::kSize,
                                                      ScrollLayerBeginRecord::kId, 0)) {
            using R = ScrollLayerBeginRecord;
            writeCommandField(record, R::kProxy, proxy_);
            writeCommandField(record, R::kGlobalZ, globalZOrder_);
            writeCommandField(record, R::kOrderKey, drawOrderKey_);
            writeCommandField(record, R::kFlags, flags);
            const float box[4] = {scrollClipRect_.origin.x, scrollClipRect_.origin.y, scrollClipRect_.size.width,
                                  scrollClipRect_.size.height};
            writeCommandField(record, R::kClipRect, box);
            record[R::kTemporary] = static_cast<std::uint8_t>(temporary);
        }
        // The children's commands must land between the two records. They are still issued when no
        // begin record could be obtained.
        visitChildrenAndDraw(true, flags);
        if (std::uint8_t* record = beginCommandRecord(*getCommandBuffer(), ScrollLayerEndRecord::kSize,
                                                      ScrollLayerEndRecord::kId, 0)) {
            using R = ScrollLayerEndRecord;
            writeCommandField(record, R::kProxy, proxy_);
            // The page numbers are filled in just when dots are shown; kShow, written in either
            // case, tells which.
            if (showPagesIndicator_) {
                writeCommandField(record, R::kPageCount, static_cast<std::int32_t>(getTotalLayer()));
                writeCommandField(record, R::kCurrent, static_cast<std::int32_t>(currentPage_));
            }
            record[R::kShow] = showPagesIndicator_ ? 1 : 0;
            record[R::kTemporary] = static_cast<std::uint8_t>(temporary);
        }
    } else if (flags & visit_flag::kDirtyMask) {
        // Nothing is drawn, but the children still need the new transform: the dirty flags belong
        // to this visit and would be missed once the layer is back in view.
        for (Node* child : children_) updateSubtreeTransforms(*child, modelViewTransform_, flags);
    }
    director->popMatrix(MatrixStack::ModelView);
}

}  // namespace engine
