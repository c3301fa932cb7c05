#pragma once
// A fading ribbon in world space between two moving nodes (a blade trail between hilt and
// tip). Every visit samples the nodes' world points into an update record; the sample history,
// its fade, the texture coordinates and the drawing live in the render-thread twin. The nodes
// are held weakly: when one dies the streak stops sampling and its ribbon fades out. Game
// thread.
#include <cstdint>

#include "engine/2d/Node.h"
#include "engine/2d/Sprite.h"
#include "engine/3d/MotionStreak3DRecords.h"
#include "engine/base/Fence.h"

namespace engine {

class MotionStreak3DProxy;
class Texture2D;
class WeakRef;

class MotionStreak3D : public Node {
public:
    // minSeg -1 means 3. Null, with an error line, without both nodes or for a fade of 0 or
    // less.
    static MotionStreak3D* create(Node* node1, Node* node2, float fade, float minSeg, const Color3B& colour,
                                  Texture2D* texture);
    ~MotionStreak3D() override;

    using Node::init;  // the overload below must not hide the plain one
    bool init(Node* node1, Node* node2, float fade, float minSeg, const Color3B& colour, Texture2D* texture);
    bool initProxy(float fade, float minSeg);
    void onRelease() override;
    bool isSafeToDelete() override { return fence_.isPassed(); }

    void start();
    // With removeExist the ribbon goes at once; without, it fades out.
    void stop(bool removeExist);
    // A texture with premultiplied alpha sets the blend function (1, 771).
    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return texture_; }
    void setBlendFunc(const SpriteBlendFunc& blend) { blend_ = blend; }
    const SpriteBlendFunc& getBlendFunc() const { return blend_; }
    void setOpacity(std::uint8_t) override {}

    void update(float dt) override { delta_ = dt; }
    void visit(const Mat4& parentTransform, std::uint32_t parentFlags) override;
    using Node::visit;
    void draw(const Mat4& transform, std::uint32_t flags) override;

    MotionStreak3DProxy* getProxy() const { return proxy_; }

private:
    // The node's world point, or the last one when it is gone.
    Vec3 sample(WeakRef* node, Vec3 last) const;
    void writeUpdateRecord();

    float delta_ = 0;
    WeakRef* node1_ = nullptr;
    WeakRef* node2_ = nullptr;
    Vec3 last1_, last2_;
    bool nodeLost_ = false;
    Texture2D* texture_ = nullptr;
    SpriteBlendFunc blend_{770, 771};
    MotionStreak3DProxy* proxy_ = nullptr;
    RenderFence fence_;
};

}  // namespace engine
