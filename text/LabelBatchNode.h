#pragma once
// Draws the letters of many TrueType labels of one font with one batch command per atlas page:
// the labels (LabelBatched.cpp) compute their quads in this node's space and hand them over;
// the node keeps one texture atlas per font-atlas page, visits its labels in their batched
// form and writes record 72 for every page that holds quads. The first label fixes the font
// key (XXH32 of its atlas's object id and its blend factors); other labels are accepted after
// a debug line. Game thread; the twin (LabelBatchNodeProxy) lives on the render thread.
#include <cstdint>
#include <string>
#include <unordered_map>

#include "engine/2d/Node.h"
#include "engine/2d/Sprite.h"
#include "engine/base/Fence.h"
#include "engine/renderer/QuadCommand.h"

namespace engine {

class FontAtlas;
class Label;
class LabelBatchNodeProxy;
class Texture2D;
class TextureAtlas;

class LabelBatchNode : public Node {
public:
    static constexpr int kPageCapacity = 179;

    static LabelBatchNode* create();
    // Null for a null label.
    static LabelBatchNode* createWithLabel(Label* label);
    ~LabelBatchNode() override;

    bool init() override;
    bool initProxy();
    void onRelease() override;
    bool isSafeToDelete() override { return fence_.isPassed(); }

    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    using Node::addChild;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeChildAndDestroy(Node* child) override;
    void visit(const Mat4& parentTransform, std::uint32_t parentFlags) override;
    using Node::visit;
    void draw(const Mat4& transform, std::uint32_t flags) override;

    // For the labels.
    void setFontAtlas(FontAtlas* atlas, int capacity);
    bool addTextureAtlas(Texture2D* texture, int page, int capacity);
    // The quad's index in the page's atlas, or -1 without one.
    int addQuad(const V3F_C4B_T2F_Quad& quad, int page);
    void updateQuad(const V3F_C4B_T2F_Quad& quad, int page, int index);
    // With nested labels unless the label only rebuilds its own quads.
    void removeLabelQuads(Label* label, bool withNested = true);

    static std::uint32_t fontKeyOf(const Label& label);
    std::uint32_t getFontKey() const { return fontKey_; }
    bool isFontSet() const { return fontSet_; }
    TextureAtlas* getPageAtlas(int page) const;
    const std::unordered_map<int, TextureAtlas*>& getPageAtlases() const { return pageAtlases_; }
    LabelBatchNodeProxy* getProxy() const { return proxy_; }

private:
    void checkFont(Label* label);
    void joinLabel(Label* label);

    LabelBatchNodeProxy* proxy_ = nullptr;
    RenderFence fence_;
    std::uint32_t fontKey_ = 0;
    bool fontSet_ = false;
    FontAtlas* fontAtlas_ = nullptr;
    SpriteBlendFunc blend_{770, 771};
    std::unordered_map<int, TextureAtlas*> pageAtlases_;
};

}  // namespace engine
