#pragma once
// Draws every descendant sprite of one texture with a single batch command: each sprite added
// to the node, and recursively each sprite child of those, owns one quad of the node's atlas at
// its atlas index, into which it writes its transformed corners. Children are not visited:
// they reach the screen through the atlas. Game thread; the twin takes record 18.
#include <string>
#include <vector>

#include "engine/2d/Node.h"
#include "engine/2d/Sprite.h"
#include "engine/base/Fence.h"

namespace engine {

class SpriteBatchNodeProxy;
class Texture2D;
class TextureAtlas;

class SpriteBatchNode : public Node {
public:
    static constexpr int kDefaultCapacity = 29;

    // Null when the image does not load.
    static SpriteBatchNode* create(const std::string& file, int capacity = kDefaultCapacity);
    static SpriteBatchNode* createWithTexture(Texture2D* texture, int capacity = kDefaultCapacity);
    SpriteBatchNode() = default;
    ~SpriteBatchNode() override;

    bool init() override;
    // Capacities below 1 become 29.
    bool initWithTexture(Texture2D* texture, int capacity);
    std::string getDescription() const override;

    void onRelease() override;
    bool isSafeToDelete() override { return fence_.isPassed(); }

    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    using Node::addChild;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void removeChildAndDestroy(Node* child) override;
    void reorderChild(Node* child, int localZOrder) override;
    void sortAllChildren() override;
    void draw(const Mat4& transform, std::uint32_t flags) override;
    void visit(const Mat4& parentTransform, std::uint32_t parentFlags) override;
    using Node::visit;

    void appendChild(Sprite* sprite);
    // False (nothing inserted) when the atlas cannot grow to hold the index.
    bool insertQuadFromSprite(Sprite* sprite, int index);
    void removeSpriteFromAtlas(Sprite* sprite);
    // False at the index limit, with the warning line.
    bool increaseAtlasCapacity();
    void swap(int oldIndex, int newIndex);
    void setReorderChildDirty(bool dirty) { reorderChildDirty_ = dirty; }

    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const;
    void setBlendFunc(const SpriteBlendFunc& blend) { blend_ = blend; }
    const SpriteBlendFunc& getBlendFunc() const { return blend_; }
    void updateBlendFunc();
    virtual void setupShader();

    TextureAtlas* getTextureAtlas() const { return atlas_; }
    const std::vector<Sprite*>& getDescendants() const { return descendants_; }
    SpriteBatchNodeProxy* getProxy() const { return proxy_; }

private:
    void updateAtlasIndex(Sprite* sprite, int& index);
    void takeIndex(Sprite* sprite, int& index);

    SpriteBatchNodeProxy* proxy_ = nullptr;
    RenderFence fence_;
    TextureAtlas* atlas_ = nullptr;
    SpriteBlendFunc blend_;
    std::vector<Sprite*> descendants_;
};

}  // namespace engine
