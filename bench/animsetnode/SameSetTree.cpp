/*
 * Walks the loaded set and the hand-built one side by side and gives the label of the first place
 * where they differ. setTreeDifference compares the headers, then hands each top-level pair to
 * sameAnim, which compares nodes through sameNode and actions through sameAction, and calls itself
 * for the children. One Diff is passed by reference through all of them. The order of checks
 * matters: presence and counts are compared first, and d.failed() then stops the walk before a
 * pointer or an index that relies on them is used.
 */
#include "bench/animsetnode/SameSetTree.h"

#include <typeinfo>

#include "animsetnode/OneAnim.h"
#include "engine/2d/ActionCompose.h"
#include "engine/2d/ActionSpeed.h"

namespace engine::extension::bench {
namespace {

// Collects the first difference; later checks add nothing.
class Diff {
public:
    // Two type parameters let the sides differ in type as long as == accepts them. The comparison
    // is exact, with no tolerance for float rounding. The label must not be empty, since empty
    // text means that no difference was found.
    template <class A, class B>
    void same(const A& a, const B& b, const std::string& what) {
        // Once a label is kept, the == is no longer evaluated. The caller's arguments still are,
        // so a failed check alone does not protect a later dereference.
        if (text_.empty() && !(a == b)) text_ = what;
    }
    bool failed() const { return !text_.empty(); }
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

// Compares one pair of nodes without descending: of the children only the number counts here, and
// sameAnim walks them.
void sameNode(Diff& d, const Node& a, const Node& b, const std::string& at) {
    d.same(a.getPosition3D(), b.getPosition3D(), at + " position");
    d.same(a.getScaleX(), b.getScaleX(), at + " scale x");
    d.same(a.getScaleY(), b.getScaleY(), at + " scale y");
    d.same(a.getScaleZ(), b.getScaleZ(), at + " scale z");
    d.same(a.getRotation3D(), b.getRotation3D(), at + " rotation");
    d.same(a.getRotationQuat(), b.getRotationQuat(), at + " rotation quaternion");
    d.same(a.getAnchorPoint(), b.getAnchorPoint(), at + " anchor");
    d.same(a.getContentSize(), b.getContentSize(), at + " size");
    d.same(a.isVisible(), b.isVisible(), at + " visible");
    d.same(a.getOpacity(), b.getOpacity(), at + " opacity");
    d.same(a.getColor(), b.getColor(), at + " colour");
    d.same(a.isCascadeColorEnabled(), b.isCascadeColorEnabled(), at + " cascade colour");
    d.same(a.isCascadeOpacityEnabled(), b.isCascadeOpacityEnabled(), at + " cascade opacity");
    d.same(a.getLocalZOrder(), b.getLocalZOrder(), at + " z");
    d.same(a.getName(), b.getName(), at + " name");
    d.same(a.getTag(), b.getTag(), at + " tag");
    d.same(a.getChildrenCount(), b.getChildrenCount(), at + " child count");
    // typeid on a reference gives the dynamic class, so a subclass against a plain Node is a
    // difference even when every property above agrees.
    d.same(typeid(a) == typeid(b), true, at + " class");
}

// Same classes, durations and inner actions, and the same effect on a node at each step of a
// run of copies.
void sameAction(Diff& d, Action* a, Action* b, const std::string& at) {
    d.same(a == nullptr, b == nullptr, at + " presence");
    // Two null actions pass as equal and end here; one null against an action has just been
    // recorded as a difference.
    if (!a || !b || d.failed()) return;
    d.same(typeid(*a) == typeid(*b), true, at + " class");
    d.same(a->getTag(), b->getTag(), at + " tag");
    auto* timedA = dynamic_cast<FiniteTimeAction*>(a);
    auto* timedB = dynamic_cast<FiniteTimeAction*>(b);
    if (timedA && timedB) d.same(timedA->getDuration(), timedB->getDuration(), at + " duration");
    auto* foreverA = dynamic_cast<RepeatForever*>(a);
    auto* foreverB = dynamic_cast<RepeatForever*>(b);
    // A repeat without end is judged by its class, tag, duration and the action it repeats. The
    // return keeps it out of the stepped run below.
    if (foreverA && foreverB) {
        sameAction(d, foreverA->getInnerAction(), foreverB->getInnerAction(), at + " inner");
        return;
    }
    // Actions that are not finite-time have no run from 0 to 1 to step through, so for them the
    // class and tag decide.
    if (!timedA || !timedB || d.failed()) return;
    // Copies are run, so that starting and stepping them leaves the actions held by the two sets
    // as they were loaded.
    Action* runA = cloneAction(*a);
    Action* runB = cloneAction(*b);
    d.same(runA != nullptr && runB != nullptr, true, at + " copy");
    if (d.failed()) return;
    // Both copies start on fresh nodes in the same default state, so a later difference between
    // the nodes comes from the actions.
    Node* nodeA = Node::create();
    Node* nodeB = Node::create();
    runA->startWithTarget(nodeA);
    runB->startWithTarget(nodeB);
    // update takes the fraction of the duration done, not seconds. The durations were found equal
    // above, so 0.25 of a 2 second action means 0.5 seconds on both sides.
    for (const float t : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
        runA->update(t);
        runB->update(t);
        // The labels grow on the way down, for example "animation 0 state walk run at 0.250000
        // position".
        sameNode(d, *nodeA, *nodeB, at + " run at " + std::to_string(t));
    }
}

void sameAnim(Diff& d, const COneAnim& a, const HandAnim& b, const std::string& at) {
    d.same(a.getAnimType(), b.type, at + " type");
    d.same(a.getStateName(), b.state, at + " state name");
    d.same(a.getSheets(), b.sheets, at + " sheets");
    d.same(a.getArguments(), b.arguments, at + " arguments");
    d.same(a.getBlend().equation, b.blend.equation, at + " blend equation");
    d.same(a.getBlend().src, b.blend.src, at + " blend source");
    d.same(a.getBlend().des, b.blend.des, at + " blend destination");
    d.same(a.getInitialVisible(), b.initial.visible, at + " initial visible");
    d.same(a.getInitialPosition(), b.initial.position, at + " initial position");
    d.same(a.getInitialAnchorPoint(), b.initial.anchor, at + " initial anchor");
    d.same(a.getInitialScaleX(), b.initial.scaleX, at + " initial scale x");
    d.same(a.getInitialScaleY(), b.initial.scaleY, at + " initial scale y");
    d.same(a.getInitialRotation(), b.initial.rotation, at + " initial rotation");
    d.same(a.getInitialOpacity(), b.initial.opacity, at + " initial opacity");
    d.same(a.getInitialLocalZOrder(), b.initial.z, at + " initial z");
    d.same(a.getInitialContentSize(), b.initial.size, at + " initial size");
    // Unlike actions, a node missing on both sides is a difference too, so past the next line both
    // pointers can be dereferenced.
    d.same(a.getNode() != nullptr && b.node != nullptr, true, at + " node");
    if (d.failed()) return;
    sameNode(d, *a.getNode(), *b.node, at + " node");
    // The trees hold different objects, so addresses cannot be compared across them. Each side is
    // asked whether its node points back to its own animation, and the two answers are compared.
    d.same(a.getNode()->getUserData() == &a, b.node->getUserData() == &b, at + " node's animation");
    d.same(a.getNode()->getParent() != nullptr, b.node->getParent() != nullptr, at + " node's parent");
    std::vector<std::string> names;
    a.getStateNames(names);
    d.same(names.size(), b.states.size(), at + " state count");
    // Both lists are compared by position, so the same states in another order are a difference.
    // Unequal counts have already failed, which keeps the index within b.states.
    for (std::size_t i = 0; !d.failed() && i < names.size(); ++i) {
        d.same(names[i], b.states[i].first, at + " state " + std::to_string(i));
        // The loaded action is looked up by name, the other taken by index. If the names differ,
        // sameAction returns before it runs anything.
        sameAction(d, a.getStateAction(names[i]), b.states[i].second, at + " state " + names[i]);
    }
    sameAction(d, a.getDefaultAction(), b.defaultAction, at + " default action");
    // HandAnim has no counterpart for attached children, so the loaded animation must have none.
    d.same(a.getAttachedChildren().empty(), true, at + " attached");
    d.same(a.getChildren().size(), b.children.size(), at + " children");
    for (std::size_t i = 0; !d.failed() && i < b.children.size(); ++i) {
        d.same(a.getChildren()[i]->getParentAnim() == &a, b.children[i]->parent == &b, at + " child's parent");
        sameAnim(d, *a.getChildren()[i], *b.children[i], at + " child " + std::to_string(i));
    }
}

}  // namespace

// hand.root must not be null, as it is dereferenced at once.
std::string setTreeDifference(const CAnimSet& loaded, const HandSet& hand) {
    Diff d;
    const CAnimSet& b = *hand.root;
    sameNode(d, loaded, b, "set");
    d.same(loaded.getAnimSetName(), b.m_AnimName, "set name");
    d.same(loaded.getPath(), b.m_Path, "set path");
    d.same(loaded.getValuableRect(), b.m_ValuableRect, "set rectangle");
    d.same(loaded.getKeyPoint(), b.m_KeyPoint, "set key point");
    d.same(loaded.getRowCol(), b.m_RowCol, "set rows and columns");
    d.same(loaded.m_HasContainer, b.m_HasContainer, "set container");
    d.same(loaded.m_ContainerSize, b.m_ContainerSize, "set container size");
    d.same(loaded.getAllStates(), b.m_AllStateNames, "set states");
    d.same(loaded.getLoadFlags(), b.m_LoadFlags, "set flags");
    d.same(loaded.getAnims().size(), hand.anims.size(), "set animations");
    for (std::size_t i = 0; !d.failed() && i < hand.anims.size(); ++i) {
        const COneAnim& anim = *loaded.getAnims()[i];
        d.same(anim.getOwner() == &loaded, true, "animation's set");
        // The nodes of top-level animations are expected under the set itself; sameAnim checks
        // only that a parent is present or absent on both sides.
        d.same(anim.getNode()->getParent() == &loaded, hand.anims[i]->node->getParent() == hand.root,
               "animation node's parent");
        sameAnim(d, anim, *hand.anims[i], "animation " + std::to_string(i));
    }
    return d.text();
}

}  // namespace engine::extension::bench
