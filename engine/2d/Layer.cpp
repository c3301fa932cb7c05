/*
 * Implements the game-thread side of plain, coloured and gradient layers. The nodes keep size,
 * colour and blend values themselves and pass size and colour to the render-thread twin as posted
 * tasks, while each draw writes a command record carrying the transform and blend factors. Set-up
 * makes the twin first, then posts size, buffers and colours in that order. The gradient layer
 * reuses this path and replaces only the colour step, so its own fields must be filled before the
 * base set-up runs.
 */
#include "engine/2d/Layer.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

#include "engine/2d/Canvas.h"
#include "engine/2d/GroupRenderNodeCommands.h"
#include "engine/2d/LayerColorProxy.h"
#include "engine/2d/SceneServices.h"
#include "engine/base/CommandHandlersCore.h"
#include "engine/base/Director.h"
#include "engine/base/ThreadTaskManager.h"

namespace engine {

namespace {

// The longest text used here, "LayerGradient" with an 11-character tag, takes 35 characters, so it
// fits; snprintf would cut off anything longer.
std::string describe(const char* kind, int tag) {
    char text[64];
    std::snprintf(text, sizeof text, "<%s | Tag = %d>", kind, tag);
    return text;
}

Size windowSize() {
    const dmath::Size size = Director::getInstance()->getWinSize();
    return Size(size.width, size.height);
}

// Runs the work on the render thread with a copy of whatever it captured. Without a twin nothing
// is posted, so setters called before set-up change only the node.
template <class Work>
void postToTwin(LayerColorProxy* twin, Work work) {
    if (twin) ThreadTaskManager::getInstance()->postRenderTask([twin, work] { work(*twin); });
}

}  // namespace

// ---- Layer ----

Layer* Layer::create() { return createNode<Layer>([](Layer& node) { return node.init(); }); }

Layer::Layer() {
    // The position then places the lower left corner, while the anchor at the centre still serves
    // as the pivot for scaling and rotation.
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

bool Layer::init() {
    const Size size = getContentSize();
    // Both sides must be zero for the window size to apply; a layer of 0 by 100 keeps its size.
    if (std::fabs(size.width) < FLT_EPSILON && std::fabs(size.height) < FLT_EPSILON) setContentSize(windowSize());
    return true;
}

std::string Layer::getDescription() const { return describe("Layer", tag_); }

// ---- LayerColor ----

LayerColor* LayerColor::create() { return createNode<LayerColor>([](LayerColor& node) { return node.init(); }); }

LayerColor* LayerColor::create(const Color4B& color) {
    const Size size = windowSize();
    return create(color, size.width, size.height);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    return createNode<LayerColor>([&](LayerColor& node) { return node.initWithColor(color, width, height); });
}

bool LayerColor::init() {
    if (!proxy_ && !initProxy()) return false;
    const Size size = windowSize();
    return initWithColor(Color4B(0, 0, 0, 0), size.width, size.height);
}

bool LayerColor::initProxy() {
    renewTwin(proxy_, this, &LayerColorProxy::layerColor);
    return true;
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    // Gives the node the window size if it has none; the size passed in replaces it below.
    Layer::init();
    if (!proxy_ && !initProxy()) return false;
    blendFunc_ = {0x0302, 0x0303};  // GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA
    // The fields are set directly and not through setters, so the colours are posted once, by
    // updateColor at the end.
    realColor_ = displayedColor_ = Color3B(color.r, color.g, color.b);
    realOpacity_ = displayedOpacity_ = color.a;
    // Size, set-up, colours: the twin runs them in this order.
    setContentSize(Size(width, height));
    // The twin's set-up zeroes its vertices, so the size is passed again and the colours have to
    // come after it.
    postToTwin(proxy_, [width, height](LayerColorProxy& twin) { twin.initWithColor(width, height); });
    // This call is virtual: for a gradient layer it posts the corner colours of the gradient
    // instead of one flat colour.
    updateColor();
    return true;
}

std::string LayerColor::getDescription() const { return describe("LayerColor", tag_); }

void LayerColor::onRelease() { releaseTwin(proxy_, &LayerColorProxy::layerColor, fence_); }

void LayerColor::setContentSize(Size size) {
    Node::setContentSize(size);
    postToTwin(proxy_, [size](LayerColorProxy& twin) { twin.setSize(size.width, size.height); });
}

void LayerColor::updateColor() {
    // Copied into locals so that the task carries the values and does not read the node from the
    // render thread.
    const Color3B c = displayedColor_;
    const std::uint8_t a = displayedOpacity_;
    postToTwin(proxy_, [c, a](LayerColorProxy& twin) { twin.setColor(c.r, c.g, c.b, a); });
}

void LayerColor::draw(const Mat4& transform, std::uint32_t flags) {
    if (!proxy_) return;
    std::uint8_t* record = beginCommandRecord(*getCommandBuffer(), LayerColorDrawRecord::kSize, LayerColorDrawRecord::kId, 0);
    if (!record) return;
    writeCommandField(record, LayerColorDrawRecord::kProxy, proxy_);
    // A null sink sends the command to the render queues.
    writeCommandField(record, LayerColorDrawRecord::kCanvas, connectedCanvasSink(this));
    writeCommandField(record, LayerColorDrawRecord::kGlobalZ, globalZOrder_);
    writeCommandField(record, LayerColorDrawRecord::kOrderKey, drawOrderKey_);
    writeCommandField(record, LayerColorDrawRecord::kBlendSrc, blendFunc_.src);
    writeCommandField(record, LayerColorDrawRecord::kBlendDst, blendFunc_.dst);
    writeCommandField(record, LayerColorDrawRecord::kTransform, transform.m);
    writeCommandField(record, LayerColorDrawRecord::kFlags, flags);
    writeCommandField(record, LayerColorDrawRecord::kRenderTarget, std::uint32_t(isRenderTargetActive() ? 1 : 0));
}

// ---- LayerGradient ----

LayerGradient* LayerGradient::create() { return createNode<LayerGradient>([](LayerGradient& node) { return node.init(); }); }

LayerGradient* LayerGradient::create(const Color4B& start, const Color4B& end, Vec2 vector) {
    return createNode<LayerGradient>([&](LayerGradient& node) { return node.initWithColor(start, end, vector); });
}

bool LayerGradient::init() { return initWithColor(Color4B(0, 0, 0, 255), Color4B(0, 0, 0, 255), Vec2(0, -1)); }

bool LayerGradient::initWithColor(const Color4B& start, const Color4B& end, Vec2 vector) {
    // Filled before the base set-up, which calls this class's updateColor and so reads all of
    // these fields.
    endColor_ = Color3B(end.r, end.g, end.b);
    endOpacity_ = end.a;
    startOpacity_ = start.a;
    alongVector_ = vector;
    compressedInterpolation_ = true;
    const Size size = windowSize();
    // The layer's own opacity starts at 255 because the start alpha is kept apart in
    // startOpacity_. Passing it here would fade the end colour as well.
    return LayerColor::initWithColor(Color4B(start.r, start.g, start.b, 255), size.width, size.height);
}

std::string LayerGradient::getDescription() const { return describe("LayerGradient", tag_); }

void LayerGradient::setEndColor(const Color3B& color) {
    endColor_ = color;
    updateColor();
}

void LayerGradient::setStartOpacity(std::uint8_t opacity) {
    startOpacity_ = opacity;
    updateColor();
}

void LayerGradient::setEndOpacity(std::uint8_t opacity) {
    endOpacity_ = opacity;
    updateColor();
}

void LayerGradient::setVector(Vec2 vector) {
    alongVector_ = vector;
    updateColor();
}

void LayerGradient::setCompressedInterpolation(bool compressed) {
    compressedInterpolation_ = compressed;
    updateColor();
}

void LayerGradient::updateColor() {
    const float h = std::sqrt(alongVector_.x * alongVector_.x + alongVector_.y * alongVector_.y);
    // A zero vector has no direction to normalise, so nothing is posted and the twin keeps the
    // colours it has.
    if (h == 0) return;
    const float c = std::sqrt(2.0f);
    Vec2 u(alongVector_.x / h, alongVector_.y / h);
    if (compressedInterpolation_) {
        // Stretches the unit vector until |x| + |y| equals the square root of 2, so that the full
        // range from start to end colour falls within the rectangle. (0, -1) becomes (0, -1.414),
        // and the twin's corner factors are exactly 0 and 1; uncompressed they would be about
        // 0.146 and 0.854. A diagonal such as (0.707, 0.707) already has that sum and stays as it
        // is.
        const float scale = c / (std::fabs(u.x) + std::fabs(u.y));
        u = Vec2(u.x * scale, u.y * scale);
    }
    // The layer's opacity scales both ends: an end opacity of 255 with a displayed opacity of 128
    // gives an alpha of about 0.5.
    const float opacity = displayedOpacity_ / 255.0f;
    const Color3B s = displayedColor_;
    struct Ends {
        float start[4], end[4];
    } ends{{s.r / 255.0f, s.g / 255.0f, s.b / 255.0f, startOpacity_ * opacity / 255.0f},
           {endColor_.r / 255.0f, endColor_.g / 255.0f, endColor_.b / 255.0f, endOpacity_ * opacity / 255.0f}};
    // The struct is captured by value, so both colour arrays live in the task while the twin reads
    // them through pointers.
    postToTwin(proxy_, [c, u, ends](LayerColorProxy& twin) { twin.setGradient(c, u.x, u.y, ends.start, ends.end); });
}

}  // namespace engine
