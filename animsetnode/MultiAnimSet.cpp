/*
 * Splits an animation set over two places in the node tree: nodes of types 3 and 4 hang from the
 * set's parent, the others from the set itself. Reading and cloning blocks both fill m_Anims and
 * place the nodes. An external node met while the set has no parent waits unparented until
 * setParentNode adds it. The look setters give the value to CAnimSet first and then, through
 * eachExternal, overwrite the external nodes with fixed or recorded values.
 */
#include "animsetnode/MultiAnimSet.h"

#include "animset/SetFileReport.h"
#include "animsetnode/OneAnim.h"

namespace engine::extension {

CMultiAnimSet* CMultiAnimSet::create() { return createNode<CMultiAnimSet>(); }

CMultiAnimSet* CMultiAnimSet::createCopy(const CMultiAnimSet& source) {
    CMultiAnimSet* set = create();
    if (!set) return nullptr;
    // cloneAnims ends by applying m_IsGrey, so the fields are copied before it runs.
    set->copyFields(source);
    set->cloneAnims(source.m_Anims);
    return set;
}

bool CMultiAnimSet::isExternal(const COneAnim& anim) { return anim.getAnimType() == 3 || anim.getAnimType() == 4; }

template <class F>
void CMultiAnimSet::eachExternal(F f) const {
    // Loops straight over m_Anims, so f must not add or remove blocks.
    for (const COneAnim* anim : m_Anims)
        if (Node* node = anim->getNode(); node && isExternal(*anim)) f(*anim, node);
}

// Anchor, size and z order are left as they are.
void CMultiAnimSet::restoreOwnState(const COneAnim& anim, Node* node) {
    node->setScaleX(anim.getInitialScaleX());
    node->setScaleY(anim.getInitialScaleY());
    node->setPosition(anim.getInitialPosition().x, anim.getInitialPosition().y);
    node->setVisible(anim.getInitialVisible());
    node->setRotation(anim.getInitialRotation());
    node->setOpacity(anim.getInitialOpacity());
}

void CMultiAnimSet::adoptAnim(COneAnim* anim) {
    anim->setOwner(this);
    m_Anims.push_back(anim);
    Node* node = anim->getNode();
    if (!node) return;
    const int z = node->getLocalZOrder();
    if (!isExternal(*anim)) {
        addChild(node, z);
        return;
    }
    // Without a parent the node stays unparented for now; setParentNode adds it later, since it
    // passes over only those nodes that already have a parent.
    if (Node* parent = getParent()) parent->addChild(node, z);
    restoreOwnState(*anim, node);
}

// State names come from the header alone; no container is built.
void CMultiAnimSet::parseAnimations(const std::string& text, std::size_t& position, std::uint32_t flags) {
    SetFileReport report(m_Path, text);
    while (COneAnim* anim = nextBlock(text, position, flags, report)) adoptAnim(anim);
    // Waits for the loop to end so that the blocks just read are already in m_Anims.
    setGrey(m_IsGrey);
}

void CMultiAnimSet::cloneAnims(const std::vector<COneAnim*>& anims) {
    Node* parent = getParent();
    for (const COneAnim* source : anims) {
        auto* anim = new COneAnim(*source);
        m_Anims.push_back(anim);
        if (Node* node = anim->getNode()) {
            if (!isExternal(*anim)) addChild(node, node->getLocalZOrder());
            else if (parent) parent->addChild(node, node->getLocalZOrder());
        }
        // The copy constructor takes over the source's owner, so without this the copy would
        // report its end and its key frames to the set it was copied from.
        anim->setOwner(this);
    }
    setGrey(m_IsGrey);
}

// With z 5 and tag -1 the set goes in at 5, and an external node whose own z is 2 goes in at 7.
// With z 0 the tag is not used either.
void CMultiAnimSet::setParentNode(Node* parent, int z, int tag) {
    if (!parent || getParent()) return;
    if (z == 0) parent->addChild(this, getLocalZOrder());
    else if (tag == -1) parent->addChild(this, z);
    else parent->addChild(this, z, tag);
    eachExternal([&](const COneAnim& anim, Node* node) {
        if (node->getParent()) return;
        if (z == 0) parent->addChild(node, node->getLocalZOrder());
        else if (tag == -1) parent->addChild(node, z + anim.getInitialLocalZOrder());
        else parent->addChild(node, z + anim.getInitialLocalZOrder(), tag);
    });
}

void CMultiAnimSet::delParentNode(bool cleanup) {
    // Fetched before the removal, after which the set no longer knows its parent.
    Node* parent = getParent();
    if (!parent) return;
    // The removal may drop the last reference to the set, and the loop below still reads its
    // m_Anims.
    ScopedRetain keep(this);
    parent->removeChild(this, cleanup);
    eachExternal([&](const COneAnim&, Node* node) {
        // An external node that has since moved under another parent stays there.
        if (node->getParent() == parent) parent->removeChild(node, true);
    });
}

// The new z is for the set alone. An external node that setParentNode put at 5 + 2 goes back to
// its own 2.
void CMultiAnimSet::setLocalZOrder(int z) {
    CAnimSet::setLocalZOrder(z);
    eachExternal([](const COneAnim& anim, Node* node) { node->setLocalZOrder(anim.getInitialLocalZOrder()); });
}

void CMultiAnimSet::setScaleX(float s) {
    CAnimSet::setScaleX(s);
    eachExternal([](const COneAnim& anim, Node* node) { node->setScaleX(anim.getInitialScaleX()); });
}

void CMultiAnimSet::setScaleY(float s) {
    CAnimSet::setScaleY(s);
    eachExternal([](const COneAnim& anim, Node* node) { node->setScaleY(anim.getInitialScaleY()); });
}

void CMultiAnimSet::setScale(float x, float y) {
    CAnimSet::setScale(x, y);
    eachExternal([](const COneAnim& anim, Node* node) { node->setScale(anim.getInitialScaleX(), anim.getInitialScaleY()); });
}

void CMultiAnimSet::setScale(float s) {
    CAnimSet::setScale(s);
    eachExternal([](const COneAnim& anim, Node* node) { node->setScale(anim.getInitialScaleX()); });
}

void CMultiAnimSet::setPosition(float x, float y) {
    CAnimSet::setPosition(x, y);
    eachExternal([](const COneAnim& anim, Node* node) {
        node->setPosition(anim.getInitialPosition().x, anim.getInitialPosition().y);
    });
}

// Blocks record no skew, so the external nodes go back to 0.
void CMultiAnimSet::setSkewX(float s) {
    CAnimSet::setSkewX(s);
    eachExternal([](const COneAnim&, Node* node) { node->setSkewX(0); });
}

void CMultiAnimSet::setSkewY(float s) {
    CAnimSet::setSkewY(s);
    eachExternal([](const COneAnim&, Node* node) { node->setSkewY(0); });
}

void CMultiAnimSet::setVisible(bool visible) {
    CAnimSet::setVisible(visible);
    eachExternal([](const COneAnim& anim, Node* node) { node->setVisible(anim.getInitialVisible()); });
}

void CMultiAnimSet::setRotation(float r) {
    CAnimSet::setRotation(r);
    eachExternal([](const COneAnim& anim, Node* node) { node->setRotation(anim.getInitialRotation()); });
}

// External nodes are not children of the set, so they are resumed here one by one; pause mirrors
// this.
void CMultiAnimSet::resume() {
    CAnimSet::resume();
    eachExternal([](const COneAnim&, Node* node) { node->resume(); });
}

void CMultiAnimSet::pause() {
    CAnimSet::pause();
    eachExternal([](const COneAnim&, Node* node) { node->pause(); });
}

void CMultiAnimSet::setOpacity(std::uint8_t opacity) {
    CAnimSet::setOpacity(opacity);
    eachExternal([](const COneAnim& anim, Node* node) { node->setOpacity(anim.getInitialOpacity()); });
}

// Blocks record no initial colour, so the external nodes go to white, which leaves them untinted.
void CMultiAnimSet::setColor(const Color3B& color) {
    CAnimSet::setColor(color);
    eachExternal([](const COneAnim&, Node* node) { node->setColor(Color3B{255, 255, 255}); });
}

}  // namespace engine::extension
