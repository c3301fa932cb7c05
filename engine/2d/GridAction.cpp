/*
 * Shows a node through a deformable grid. Starting an action puts a grid node beside the target
 * and hides the target; each update then computes vertices from their rest positions, stores them
 * with setVertex and hands them over with one applyVertices call. When visited, the grid node
 * draws the target into its texture and then draws the sprite that carries the grid. Stopping the
 * action undoes the swap.
 */
#include "engine/2d/GridAction.h"

#include <cmath>

#include "engine/2d/GroupRenderNodeCommands.h"
#include "engine/2d/RenderTexture.h"
#include "engine/2d/Sprite.h"
#include "engine/base/Director.h"
#include "engine/base/Random.h"
#include "engine/kit/Math.h"
#include "engine/renderer/Texture2D.h"

namespace engine {

// ---- GridEffectNode ----

GridEffectNode* GridEffectNode::create(Node* target, Size gridSize) {
    return createNode<GridEffectNode>([&](GridEffectNode& node) { return node.initWithTarget(target, gridSize); });
}

GridEffectNode::~GridEffectNode() {
    if (sprite_) sprite_->release();
    if (texture_) texture_->release();
    if (target_) target_->release();
}

bool GridEffectNode::initWithTarget(Node* target, Size gridSize) {
    if (!target) return false;
    const dmath::Size window = Director::getInstance()->getWinSize();
    window_ = Size(window.width, window.height);
    texture_ = RenderTexture::create(static_cast<int>(window.width), static_cast<int>(window.height), 2);
    if (!texture_) return false;
    texture_->retain();
    sprite_ = Sprite::createWithTexture(texture_->getSprite()->getTexture(), false);
    if (!sprite_) return false;
    sprite_->retain();
    sprite_->setAnchorPoint(Vec2(0, 0));
    target_ = target;
    target_->retain();
    // At least one cell each way, because the vertex positions below divide by these counts.
    columns_ = std::max(1, saturatingInt(gridSize.width));
    rows_ = std::max(1, saturatingInt(gridSize.height));
    // The counts are widened to 64 bits so that large grids cannot wrap the product. The test
    // comes before the vertex lists are filled and before indices are narrowed to 16 bits.
    if ((std::int64_t{columns_} + 1) * (std::int64_t{rows_} + 1) > PolygonInfo::kMaxVertices) return false;
    // Rows outside, columns inside: the push order has to match index().
    for (int j = 0; j <= rows_; ++j)
        for (int i = 0; i <= columns_; ++i)
            original_.push_back(Vec3(window_.width * i / columns_, window_.height * j / rows_, 0));
    current_ = original_;
    vertices_.resize(original_.size());
    for (int j = 0; j < rows_; ++j)
        for (int i = 0; i < columns_; ++i) {
            // Two triangles per cell, sharing the diagonal a-d. With 2 columns a row holds 3
            // vertices, so cell (1, 0) has corners 1, 2, 4, 5 and gives 1, 2, 5 and 1, 5, 4.
            const auto a = static_cast<std::uint16_t>(index(i, j)), b = static_cast<std::uint16_t>(index(i + 1, j));
            const auto c = static_cast<std::uint16_t>(index(i, j + 1)), d = static_cast<std::uint16_t>(index(i + 1, j + 1));
            indices_.insert(indices_.end(), {a, b, d, a, d, c});
        }
    applyVertices();
    return true;
}

void GridEffectNode::setVertex(int i, int j, Vec3 position) { current_[index(i, j)] = position; }

void GridEffectNode::applyVertices() {
    // The render texture's rows run bottom-up, as the window's: texture v is window y / height.
    for (std::size_t k = 0; k < current_.size(); ++k) {
        V3F_C4B_T2F& v = vertices_[k];
        v.x = current_[k].x, v.y = current_[k].y, v.z = current_[k].z;
        v.r = v.g = v.b = v.a = 255;
        // Texture coordinates come from the rest position, not the moved one, so each vertex keeps
        // its point of the picture and the picture bends with the grid.
        v.u = original_[k].x / window_.width;
        v.v = original_[k].y / window_.height;
    }
    PolygonInfo polygon;
    polygon.setTriangles(vertices_.data(), indices_.data(), static_cast<int>(vertices_.size()),
                         static_cast<int>(indices_.size()));
    polygon.rect = Rect(0, 0, window_.width, window_.height);
    sprite_->setPolygonInfo(polygon);
}

void GridEffectNode::visit(const Mat4& parentTransform, std::uint32_t parentFlags) {
    if (!visible_ || !target_) return;
    texture_->beginWithClear(0, 0, 0, 0);
    // The target is kept hidden so that its parent's own pass skips it; it is visible just for
    // this draw into the texture.
    target_->setVisible(true);
    target_->visit(parentTransform, parentFlags | visit_flag::kTransformDirty);
    target_->setVisible(false);
    texture_->end();
    // The grid stands in window coordinates.
    sprite_->visit(Mat4(), parentFlags | visit_flag::kTransformDirty);
}

// ---- GridAction ----

GridAction::~GridAction() {
    if (grid_) grid_->release();
}

void GridAction::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // On a restart the earlier grid is taken out before a new one is made.
    if (grid_) {
        grid_->removeFromParent();
        grid_->release();
        grid_ = nullptr;
    }
    Node* parent = target ? target->getParent() : nullptr;
    // Without a parent there is no grid: the target stays visible and the updates return at once.
    if (!parent) return;
    grid_ = GridEffectNode::create(target, gridSize_);
    if (!grid_) return;
    // The action's own reference, separate from the parent's, so grid_ stays valid even if the
    // parent drops the child.
    grid_->retain();
    parent->addChild(grid_, target->getLocalZOrder(), -1);
    target->setVisible(false);
}

void GridAction::stop() {
    if (grid_) {
        // Done before the base class's stop, while target_ is still needed here.
        if (target_) target_->setVisible(true);
        grid_->removeFromParent();
        grid_->release();
        grid_ = nullptr;
    }
    ActionInterval::stop();
}

// ---- Waves3D, Shaky3D ----

Waves3D* Waves3D::create(float duration, Size gridSize, unsigned waves, float amplitude) {
    return autoreleased<Waves3D>(duration, gridSize, waves, amplitude);
}

Waves3D* Waves3D::clone() const {
    Waves3D* copy = create(duration_, gridSize_, waves_, amplitude_);
    // The rate is not a parameter of create, so it has to be carried over separately.
    copy->setAmplitudeRate(amplitudeRate_);
    return copy;
}

void Waves3D::update(float time) {
    if (!grid_) return;
    constexpr float kPi = 3.14159265358979f;
    for (int i = 0; i <= grid_->getColumns(); ++i)
        for (int j = 0; j <= grid_->getRows(); ++j) {
            Vec3 v = grid_->getOriginalVertex(i, j);
            // Example: at vertex (0, 0) with 2 waves and time 0.125 the angle is pi / 2, so
            // amplitude 40 at rate 0.5 lifts z by 20. The x + y term shifts the phase across the
            // grid.
            v.z += std::sin(kPi * time * waves_ * 2 + (v.y + v.x) * 0.01f) * amplitude_ * amplitudeRate_;
            grid_->setVertex(i, j, v);
        }
    grid_->applyVertices();
}

Shaky3D* Shaky3D::create(float duration, Size gridSize, int range, bool shakeZ) {
    return autoreleased<Shaky3D>(duration, gridSize, range, shakeZ);
}

Shaky3D* Shaky3D::clone() const { return create(duration_, gridSize_, range_, shakeZ_); }

void Shaky3D::update(float) {
    if (!grid_) return;
    // Range 3 gives span 6, remainders 0 to 5 and offsets -3 to 2. Range 0 would make the span 0,
    // so the minimum of 1 keeps the remainder defined and the offset at 0.
    const int span = std::max(1, range_ * 2);
    for (int i = 0; i <= grid_->getColumns(); ++i)
        for (int j = 0; j <= grid_->getRows(); ++j) {
            Vec3 v = grid_->getOriginalVertex(i, j);
            v.x += static_cast<float>(rand15() % span - range_);
            v.y += static_cast<float>(rand15() % span - range_);
            if (shakeZ_) v.z += static_cast<float>(rand15() % span - range_);
            grid_->setVertex(i, j, v);
        }
    grid_->applyVertices();
}

}  // namespace engine
