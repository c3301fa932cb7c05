/*
 * Builds a set's nodes and actions straight from the text in one forward pass. loadHandSet reads
 * the header and calls handBlock for each top-level block; handBlock recurses for child blocks and
 * calls handAction for action trees. All of them share one Lines cursor, and nesting is told by
 * TAB depth, so each function must take exactly its own lines, in file order. HandAnim holds a
 * reference on its node and actions and HandSet one on the root, which their destructors give
 * back, after a refused file too.
 */
#include "bench/animsetnode/HandSetLoader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

#include "animset/RepeatForeverEx.h"
#include "animsetnode/AnimNodeActions.h"
#include "engine/2d/ActionColor.h"
#include "engine/2d/ActionSequence.h"
#include "engine/2d/ActionTransform.h"
#include "files/FileUtils.h"

namespace engine::extension::bench {
namespace {

using std::string_view;

// The text as lines; each line is taken with its leading TABs counted and cut off.
class Lines {
public:
    // The text is not copied and the lines handed out are views into it, so the string must
    // outlive them.
    explicit Lines(string_view text) : text_(text) {}
    // After a last line without a newline at_ stands one past the size, hence >= and not ==.
    bool atEnd() const { return at_ >= text_.size(); }
    std::size_t tabs() const {
        std::size_t n = 0;
        while (at_ + n < text_.size() && text_[at_ + n] == '\t') ++n;
        return n;
    }
    // For "\t\tFadeTo 0.5 128\r\n" it returns "FadeTo 0.5 128" and moves to the next line. The
    // depth is lost with that, so callers that need it ask tabs first.
    string_view take() {
        const std::size_t from = at_ + tabs();
        std::size_t end = text_.find('\n', at_);
        if (end == string_view::npos) end = text_.size();
        at_ = end + 1;
        if (end > from && text_[end - 1] == '\r') --end;
        return text_.substr(from, end - from);
    }
    // Takes from a copy, so this cursor stays where it is.
    string_view peek() const { return Lines(*this).take(); }

private:
    string_view text_;
    std::size_t at_ = 0;
};

// Splits at single blanks into views: two blanks in a row give an empty word, a blank at the end
// adds none, and words past the sixteenth are dropped.
struct Words {
    std::array<string_view, 16> at;
    std::size_t count = 0;
    explicit Words(string_view line) {
        while (count < at.size()) {
            const std::size_t blank = line.find(' ');
            if (blank == string_view::npos) {
                if (!line.empty()) at[count++] = line;
                return;
            }
            at[count++] = line.substr(0, blank);
            line.remove_prefix(blank + 1);
        }
    }
    // A missing word reads as empty, which number and integer turn into 0, because from_chars
    // leaves v untouched when it finds no number.
    string_view operator[](std::size_t i) const { return i < count ? at[i] : string_view(); }
    float number(std::size_t i) const {
        float v = 0;
        const string_view w = (*this)[i];
        std::from_chars(w.data(), w.data() + w.size(), v);
        return v;
    }
    int integer(std::size_t i) const {
        int v = 0;
        const string_view w = (*this)[i];
        std::from_chars(w.data(), w.data() + w.size(), v);
        return v;
    }
    std::vector<std::string> strings(std::size_t from) const {
        std::vector<std::string> out;
        out.reserve(count > from ? count - from : 0);
        for (std::size_t i = from; i < count; ++i) out.emplace_back(at[i]);
        return out;
    }
};

// What follows the key and its blank.
string_view valueOf(string_view line) {
    const std::size_t blank = line.find(' ');
    return blank == string_view::npos ? string_view() : line.substr(blank + 1);
}

// The key is not compared with anything: a line's place in the file decides what its value means.
Words valueWords(Lines& in) { return Words(valueOf(in.take())); }

// Magnitudes below 0.000001 become exactly 0; larger ones pass unchanged.
float tiny(float v) { return std::fabs(v) < 0.000001f ? 0.0f : v; }

// One action line with the deeper lines under it; null for an unknown keyword.
Action* handAction(Lines& in) {
    const std::size_t tabs = in.tabs();
    const Words w(in.take());
    const string_view key = w[0];
    if (key == "Sequence") {
        std::vector<FiniteTimeAction*> steps;
        // The sequence ends where the depth falls back, not at ActionEnd, which is a step of its
        // own. MoveBy, FadeTo and ActionEnd at three TABs under a Sequence at two make three
        // steps; the next State line at one TAB stops the loop.
        while (!in.atEnd() && in.tabs() > tabs)
            steps.push_back(static_cast<FiniteTimeAction*>(handAction(in)));
        return Sequence::create(steps);
    }
    if (key == "RepeatForever") {
        // The line after the keyword is the repeated action, with whatever it nests; a null from
        // it is passed on.
        auto* inner = static_cast<ActionInterval*>(handAction(in));
        return inner ? RepeatForeverEx::create(inner) : nullptr;
    }
    if (key == "MoveBy") return MoveBy::create(w.number(1), Vec3{w.number(2), w.number(3), 0});
    if (key == "FadeTo") return FadeTo::create(w.number(1), static_cast<std::uint8_t>(w.integer(2)));
    if (key == "RotateBy") return RotateBy::create(w.number(1), w.number(2));
    if (key == "DelayTime") return DelayTime::create(w.number(1));
    if (key == "ActionEnd") return ActionEnd::create();
    return nullptr;
}

// Reads one block with its actions and children. The attribute lines are expected in one fixed
// order, and null refuses the file; the half-built HandAnim then frees what it holds.
std::unique_ptr<HandAnim> handBlock(Lines& in, int depth, HandAnim* parent) {
    auto anim = std::make_unique<HandAnim>();
    anim->depth = depth;
    anim->parent = parent;
    const std::size_t tabs = in.tabs();
    anim->type = static_cast<std::uint8_t>(valueWords(in).integer(0));
    if (anim->type != 0) return nullptr;  // these files hold plain nodes only
    anim->state = valueOf(in.take());
    anim->sheets = valueWords(in).strings(0);
    anim->arguments = valueWords(in).strings(0);
    // An Args line without a value still yields one argument, the empty string.
    if (anim->arguments.empty()) anim->arguments.emplace_back();
    anim->blend.setMode(valueWords(in).integer(0));

    Node* node = Node::create();
    // Keeps the node beyond the draining of the autorelease pool; ~HandAnim gives this reference
    // back.
    node->retain();
    anim->node = node;
    node->setCascadeColorEnabled(true);
    node->setCascadeOpacityEnabled(true);
    node->setVisible(valueWords(in).integer(0) != 0);
    const Words pos = valueWords(in);
    node->setPosition(pos.number(0), pos.number(1));
    const Words scale = valueWords(in);
    node->setScale(scale.number(0), scale.number(1));
    node->setRotation(valueWords(in).number(0));
    node->setOpacity(static_cast<std::uint8_t>(valueWords(in).integer(0)));
    const Words size = valueWords(in);
    node->setContentSize(Size(tiny(size.number(0)), tiny(size.number(1))));
    const Words anchor = valueWords(in);
    node->setAnchorPoint(Vec2(anchor.number(0), anchor.number(1)));
    node->setLocalZOrder(valueWords(in).integer(0));

    while (in.peek() != "AnimAction") {
        const Words w(in.take());
        if (w[0] != "AnimExColor") return nullptr;
        node->setColor(Color3B{static_cast<std::uint8_t>(w.integer(1)), static_cast<std::uint8_t>(w.integer(2)),
                               static_cast<std::uint8_t>(w.integer(3))});
    }
    const std::size_t actionTabs = in.tabs();
    in.take();
    HandAnim::Initial& initial = anim->initial;
    // Read back from the node after the setters ran, so the record holds what the node really has.
    initial.visible = node->isVisible();
    initial.position = node->getPosition();
    initial.anchor = node->getAnchorPoint();
    initial.scaleX = node->getScaleX();
    initial.scaleY = node->getScaleY();
    initial.rotation = node->getRotation();
    initial.opacity = node->getOpacity();
    initial.z = node->getLocalZOrder();
    initial.size = node->getContentSize();
    // A raw pointer back to the HandAnim. It stays valid while the unique_ptr is moved around, and
    // ~HandAnim clears it.
    node->setUserData(anim.get());

    while (!in.atEnd() && in.tabs() > actionTabs) {
        const string_view line = in.peek();
        // A State line names the action on the lines below it; an action at this depth without one
        // becomes the default action.
        if (line.substr(0, 6) == "State ") {
            in.take();
            // With no second blank, find gives npos and substr runs to the end of the line: "State
            // Run" gives "Run".
            std::string name(line.substr(6, line.find(' ', 6) - 6));
            Action* action = handAction(in);
            if (!action) return nullptr;
            action->retain();
            anim->states.emplace_back(std::move(name), action);
        } else {
            Action* action = handAction(in);
            if (!action) return nullptr;
            action->retain();
            anim->defaultAction = action;
        }
    }
    in.take();  // End
    while (!in.atEnd() && in.tabs() > tabs) {
        std::unique_ptr<HandAnim> child = handBlock(in, depth + 1, anim.get());
        if (!child) return nullptr;
        node->addChild(child->node, child->node->getLocalZOrder());
        anim->children.push_back(std::move(child));
    }
    // One empty line closes each block. After a child's End the child takes the first empty line
    // and its parent the second.
    if (!in.take().empty()) return nullptr;  // these files attach nothing
    return anim;
}

// Accepts 0.2 to 0.4. "0.10" has minor 10 and is refused, as is "0", whose minor stays 0.
bool versionInRange(string_view version) {
    int major = 0, minor = 0;
    const char* end = version.data() + version.size();
    const auto dot = std::from_chars(version.data(), end, major).ptr;
    if (dot < end && *dot == '.') std::from_chars(dot + 1, end, minor);
    return major == 0 && minor >= 2 && minor <= 4;
}

}  // namespace

HandAnim::~HandAnim() {
    children.clear();
    for (auto& entry : states) entry.second->release();
    if (defaultAction) defaultAction->release();
    if (node) {
        // The node may live on through other references, so it must not keep a pointer to this
        // object.
        node->setUserData(nullptr);
        node->release();
    }
}

HandSet::~HandSet() {
    // The nodes leave the root while the HandAnims still hold them, so the pointers used here are
    // valid.
    for (const auto& anim : anims) root->removeChild(anim->node, true);
    anims.clear();
    if (root) root->release();
}

// Expects an empty set, as root is assigned over whatever it held. After a false the set may be
// partly filled, and its destructor cleans up.
bool loadHandSet(const std::string& path, HandSet& set) {
    std::string text = FileUtils::getInstance()->getStringFromFile(path);
    // Cuts the text at the first zero byte.
    text.resize(std::strlen(text.c_str()));
    Lines in(text);
    if (!versionInRange(valueWords(in)[0])) return false;
    CAnimSet* root = CAnimSet::create();
    root->retain();
    set.root = root;
    root->m_AnimName = valueOf(in.take());
    const Words rect = valueWords(in);
    // "Rect 0 0 64 64 32 32" gives the rectangle 0, 0, 64, 64 and the key point (32, 32).
    root->m_ValuableRect = Rect(rect.number(0), rect.number(1), rect.number(2), rect.number(3));
    root->m_KeyPoint = Vec2(rect.number(4), rect.number(5));
    const Words rowCol = valueWords(in);
    root->m_RowCol = Vec2(static_cast<float>(rowCol.integer(0)), static_cast<float>(rowCol.integer(1)));
    if (!in.take().empty()) return false;  // no optional header lines in these files
    root->m_Path = path;
    root->setName(path);
    while (!in.atEnd()) {
        std::unique_ptr<HandAnim> anim = handBlock(in, 0, nullptr);
        if (!anim) return false;
        root->addChild(anim->node, anim->node->getLocalZOrder());
        // Collects the top-level blocks' state names once each, in order of first appearance:
        // three blocks with Run and Idle give Run, Idle. Children's states are not added.
        for (const auto& [name, action] : anim->states)
            if (std::find(root->m_AllStateNames.begin(), root->m_AllStateNames.end(), name) ==
                root->m_AllStateNames.end())
                root->m_AllStateNames.push_back(name);
        set.anims.push_back(std::move(anim));
    }
    return true;
}

}  // namespace engine::extension::bench
