#pragma once
// A set whose brother animations (types 3 and 4) live beside it, as children of its parent,
// so they can be ordered among the parent's other children. Transforms, visibility, opacity
// and colour given to the set put those nodes back to the values of their own blocks (which
// the brothers compose with the set's); pausing and resuming reach them. Never builds a
// separate container.
#include "animsetnode/AnimSet.h"

namespace engine::extension {

class CMultiAnimSet : public CAnimSet {
public:
    static CMultiAnimSet* create();
    // A script's Clone: the set's look and animations, not its states, speed, callbacks or
    // parent. Autoreleased.
    static CMultiAnimSet* createCopy(const CMultiAnimSet& source);

    void parseAnimations(const std::string& text, std::size_t& position, std::uint32_t flags) override;
    void cloneAnims(const std::vector<COneAnim*>& anims) override;

    // Adds the set and its external nodes to the parent: z 0 keeps their own z orders, another
    // z is added to each external node's own; tag -1 tags nothing. Refused while parented.
    void setParentNode(Node* parent, int z, int tag);
    // The set leaves with cleanup as asked, the external nodes always with cleanup.
    void delParentNode(bool cleanup);

    void setLocalZOrder(int z) override;
    void setScaleX(float s) override;
    void setScaleY(float s) override;
    void setScale(float x, float y) override;
    void setScale(float s) override;
    void setPosition(float x, float y) override;
    using Node::setPosition;
    void setSkewX(float s) override;
    void setSkewY(float s) override;
    void setVisible(bool visible) override;
    void setRotation(float r) override;
    void resume() override;
    void pause() override;
    void setOpacity(std::uint8_t opacity) override;
    void setColor(const Color3B& color) override;

protected:
    void adoptAnim(COneAnim* anim) override;

private:
    static bool isExternal(const COneAnim& anim);
    // Runs f(anim, node) for every external animation with a node.
    template <class F>
    void eachExternal(F f) const;
    // The external node takes its block's transform, visibility, rotation and opacity.
    static void restoreOwnState(const COneAnim& anim, Node* node);
};

}  // namespace engine::extension
