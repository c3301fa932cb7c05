/*
 * Turns tab-indented text into a tree of COneAnim blocks, each normally holding one node, and
 * plays, pauses, steps and copies that tree. create reads a block in a fixed line order: it builds
 * the node, sets its look, then reads actions and nested blocks. The constructor records the
 * node's look at that moment, and copies start from this record. start tags the action it runs
 * with kActionTag, and the other methods find the running action by that tag. Ends climb from
 * child to parent through onAnimEnd until the block at depth 0 tells its owner set.
 */
#include "animsetnode/OneAnim.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "animset/AnimSetText.h"
#include "animset/RepeatForeverEx.h"
#include "animsetnode/AnimEffects.h"
#include "animsetnode/AnimNodeActions.h"
#include "animsetnode/AnimPicture.h"
#include "animsetnode/AnimSet.h"
#include "animsetnode/AnimSetConfig.h"
#include "engine/2d/ActionSpeed.h"
#include "effects/Effect3D.h"
#include "engine/2d/ClippingNode.h"
#include "engine/2d/Sprite.h"
#include "files/FileMistake.h"
#include "particles2d/ParticleSystemQuad.h"
#include "script/HeldReference.h"
#include "script/PyRef.h"
#include "script/RefObject.h"
#include "spinenode/SpineAnimationExtend.h"
#include "spinenode/SpineBone.h"
#include "spritex/AdvanceSprite.h"
#include "spritex/ShaderSprite.h"

namespace engine::extension {

namespace {

// Blocks nested deeper than this read no further children, so hostile text cannot exhaust
// the stack.
constexpr int kMaxBlockDepth = 256;

// Whether the line at the position has more than tabs leading TABs.
bool deeper(const std::string& text, std::size_t position, std::size_t tabs) {
    return leadingTabs(text, position) > tabs;
}

// The bound on at is needed because compare throws when it starts past the end of the text. A text
// shorter than the prefix simply compares unequal.
bool startsWith(const std::string& text, std::size_t at, const char* prefix) {
    const std::size_t n = std::strlen(prefix);
    return at <= text.size() && text.compare(at, n, prefix) == 0;
}

std::size_t lineEnd(const std::string& text, std::size_t position) {
    const std::size_t end = text.find('\n', position);
    return end == std::string::npos ? text.size() : end;
}

// On a last line without a newline the position stops at text.size(), which ends the loops that
// test for it. In "ab\ncd" it moves from 0 to 3 and then to 5.
void skipLine(const std::string& text, std::size_t& position) {
    const std::size_t end = lineEnd(text, position);
    position = end < text.size() ? end + 1 : text.size();
}

// The words of the next line's value.
TextPieces nextWords(const std::string& text, std::size_t& position) { return {readValue(text, position), ' '}; }

// Missing words read as 0, here and in intAt, so a scale line with a single word gives a y scale
// of 0.
float realAt(const TextPieces& w, std::size_t i) { return i < w.size() ? wordToFloat(w[i]) : 0.0f; }
int intAt(const TextPieces& w, std::size_t i) { return i < w.size() ? static_cast<int>(wordToInteger(w[i])) : 0; }
// Turns rounding leftovers into an exact 0: 0.0000005 becomes 0, while 0.00001 stays.
float tiny(float v) { return std::fabs(v) < 0.000001f ? 0.0f : v; }

// Endless form of a state's action: repeat-for-ever actions stay, the inner action of a speed
// wrapper repeats inside it, timed actions are wrapped; instant actions cannot repeat.
Action* makeEndless(Action* action) {
    // Tested first because RepeatForever is itself an ActionInterval and would otherwise be
    // wrapped a second time below.
    if (dynamic_cast<RepeatForever*>(action)) return action;
    if (auto* speed = dynamic_cast<Speed*>(action)) {
        if (dynamic_cast<RepeatForever*>(speed->getInnerAction())) return action;
        auto* inner = dynamic_cast<ActionInterval*>(speed->getInnerAction());
        RepeatForeverEx* endless = inner ? RepeatForeverEx::create(inner) : nullptr;
        // The new wrapper takes over the old rate, so the endless form plays as fast as the timed
        // one did. If no endless action can be made, the action is returned as it came.
        return endless ? Speed::create(endless, speed->getSpeed()) : action;
    }
    auto* interval = dynamic_cast<ActionInterval*>(action);
    RepeatForeverEx* endless = interval ? RepeatForeverEx::create(interval) : nullptr;
    return endless ? endless : action;
}

// Reads attribute lines up to the AnimAction line or a line of fewer than two words, and leaves
// that line unread for create. type is 0 when create had to fall back to a plain node, so the
// branches that test for sprite or particle types then do nothing. blend goes back to the caller
// with what was read.
void parseAttributes(Node* node, const std::string& text, std::size_t& position, int type, BlendData& blend,
                     SetFileReport* report) {
    // The indentation of the first line sets how many tabs are taken off the later ones. With 2
    // here, a line with 3 tabs keeps one in front of its key and so matches no attribute.
    const std::size_t strip = leadingTabs(text, position);
    while (position < text.size()) {
        const SetFileLine line{report, position};
        const std::size_t end = lineContentEnd(text, position);
        const std::size_t from = position + std::min(strip, leadingTabs(text, position));
        const std::string_view content = std::string_view(text).substr(from, end - from);
        // Returns before skipLine, because create still needs this line to measure the indentation
        // of the actions.
        if (content.compare(0, 10, "AnimAction") == 0) return;
        const TextPieces w(content, ' ');
        if (w.size() < 2) return;
        skipLine(text, position);
        const std::string_view key = w[0];
        if (key == "AnimExColor") {
            // The casts keep the low eight bits, so 300 becomes 44.
            node->setColor(Color3B{static_cast<std::uint8_t>(intAt(w, 1)), static_cast<std::uint8_t>(intAt(w, 2)),
                                   static_cast<std::uint8_t>(intAt(w, 3))});
            node->setCascadeColorEnabled(true);
        } else if (key == "AnimStencilArgs") {
            if (auto* clip = dynamic_cast<ClippingNode*>(node)) {
                clip->setInverted(intAt(w, 1) != 0);
                clip->setAlphaThreshold(realAt(w, 2));
            }
        } else if (key == "AnimBlendFunc") {
            // Stored whatever the type is: create passes blend on to the COneAnim, whose
            // makeAction gives it to Picture and AdvanceAnim actions.
            blend.src = static_cast<std::uint32_t>(intAt(w, 1));
            blend.des = static_cast<std::uint32_t>(intAt(w, 2));
            if (isSpriteAnimType(type) && blend.hasFactors()) applyBlendData(node, BlendData(blend));
            if (isParticleAnimType(type) && blend.hasFactors())
                if (auto* system = dynamic_cast<ParticleSystem*>(node)) system->setBlendFunc({blend.src, blend.des});
        } else if (key == "AnimBlendEquation") {
            blend.equation = static_cast<std::uint8_t>(intAt(w, 1));
            // An equation of 0 leaves the node with the one it has.
            if (isSpriteAnimType(type) && blend.equation != 0)
                if (auto* sprite = dynamic_cast<Sprite*>(node)) sprite->setBlendEquation(blend.equation);
            if (isParticleAnimType(type) && blend.equation != 0)
                if (auto* system = dynamic_cast<ParticleSystem*>(node)) system->setBlendEquation(blend.equation);
        } else if (key == "AnimPosType") {
            if (auto* system = dynamic_cast<ParticleSystemQuad*>(node)) system->setPositionType(intAt(w, 1));
        } else if (key == "AnimPyExtend") {
            auto* wrapper = static_cast<PyObject*>(node->getPyObject());
            Python::PyRef extend =
                Python::PyRef::steal(wrapper ? PyObject_GetAttrString(wrapper, "AnimExtend") : nullptr);
            if (!extend) {
                // A failed attribute lookup leaves a Python error set, which would disturb later
                // calls. The line is already skipped, so continue moves on to the next one.
                PyErr_Clear();
                continue;
            }
            // The key is left out: "AnimPyExtend a b" calls the method with ("a", "b"). The tuple
            // takes over each new string, so none is released here, and bytes that are not valid
            // UTF-8 are replaced instead of failing.
            Python::PyRef args = Python::PyRef::steal(PyTuple_New(static_cast<Py_ssize_t>(w.size() - 1)));
            for (std::size_t i = 1; args && i < w.size(); ++i)
                PyTuple_SET_ITEM(args.get(), i - 1, PyUnicode_DecodeUTF8(w[i].data(), w[i].size(), "replace"));
            Python::PyRef result = Python::PyRef::steal(PyObject_CallObject(extend.get(), args.get()));
            // The return value is not used, and an exception is printed without ending the parse.
            if (!result) PyErr_Print();
        } else if (key == "AnimEff3DInit") {
            if (auto* effect = dynamic_cast<Eff3D::Effect3D*>(node)) {
                // A first word of "-" leaves the render mode alone; 1 forces 2D and other numbers
                // turn the forcing off.
                if (w.size() > 1 && w[1] != "-") effect->setForce2DRender(intAt(w, 1) == 1, true);
                applyAnimEffectSettings(*effect, w.strings(), 2);
            }
        } else {
            // Nothing applied; a line of actions here means the AnimAction line is missing.
            line.word(key, "an attribute (AnimExColor, AnimPosType, AnimStencilArgs, AnimEff3DInit, AnimBlendFunc, "
                           "AnimBlendEquation, AnimPyExtend) or AnimAction");
        }
    }
}

}  // namespace

// Shares no type with isParticleAnimType, so a blend attribute takes at most one of the two paths.
// Type 0, the plain fallback node, is in neither.
bool isSpriteAnimType(int type) {
    return type == 1 || type == 4 || type == 5 || type == 9 || type == 10 || type == 11;
}
bool isParticleAnimType(int type) { return type == 2 || type == 3; }

// For "ui/hero-en.plist" the name is "hero-en.plist" and the tail "-en.plist" is found at 4; 4 + 9
// is the full 13 characters, so suffix "en" matches and "fr" does not. A name without a dash, such
// as "hero.plist", matches every suffix. Dashes in the directory do not count.
bool plistMatchesSuffix(const std::string& sheet, const std::string& suffix) {
    const std::size_t slash = sheet.rfind('/');
    const std::string name = slash == std::string::npos ? sheet : sheet.substr(slash + 1);
    if (name.find('-') == std::string::npos) return true;
    const std::string tail = "-" + suffix + ".plist";
    const std::size_t at = name.find(tail);
    return at != std::string::npos && at + tail.size() == name.size();
}

// Returns null with the position unmoved when the nesting is too deep, the text is used up or the
// line is not an AnimType line; readChildBlocks ends its lists on that. Otherwise the position
// ends up behind the block, nested blocks included, and the caller owns the result. The reads
// below name no keys, so their order is the format: a value added or dropped shifts all that
// follow.
COneAnim* COneAnim::create(const std::string& text, std::size_t& position, int depth, std::uint32_t flags,
                           SetFileReport* report, const std::string& suffix) {
    if (depth > kMaxBlockDepth || position >= text.size()) return nullptr;
    const std::size_t tabs = leadingTabs(text, position);
    if (!startsWith(text, position + tabs, "AnimType ")) return nullptr;

    // The type is cut to eight bits, so 257 reads as 1.
    const int type = static_cast<std::uint8_t>(wordToInt(readValue(text, position)));
    std::string stateName(readValue(text, position));
    std::vector<std::string> sheets;
    // Read even when the flags then discard the sheets, so that the next read gets the arguments
    // line. Under kAnimSpineSheetsOnly type 6 alone keeps its sheets.
    const TextPieces sheetWords = nextWords(text, position);
    if (!sheetWords.empty() && (!(flags & kAnimSpineSheetsOnly) || type == 6))
        for (std::size_t i = 0; i < sheetWords.size(); ++i) {
            std::string sheet(sheetWords[i]);
            if (suffix.empty() || plistMatchesSuffix(sheet, suffix)) sheets.push_back(std::move(sheet));
        }
    const SetFileLine argsLine{report, position};
    std::vector<std::string> arguments = nextWords(text, position).strings();
    // Guarantees a first argument, even if it is an empty string.
    if (arguments.empty()) arguments.emplace_back();
    BlendData blend;
    blend.setMode(wordToInt(readValue(text, position)));

    PyObject* scriptRef = nullptr;
    int nodeType = type;
    Node* node = createNode(type, arguments, sheets, blend, flags, &scriptRef, argsLine);
    // A block whose node cannot be made still gets a plain one, so its position, scale and nested
    // blocks have something to act on. Type 0 marks this for the steps below and for later copies.
    if (!node) {
        nodeType = 0;
        node = Node::create();
    }
    // Holds the node while the lines are read, which can run script code through AnimPyExtend. It
    // is released once the new COneAnim has its own reference.
    node->retain();
    node->setCascadeColorEnabled(true);
    node->setCascadeOpacityEnabled(true);

    node->setVisible(wordToInt(readValue(text, position)) != 0);
    const TextPieces pos = nextWords(text, position);
    // Three numbers mean a 3D position and fewer a flat one; the rotation line below works the
    // same way.
    if (pos.size() >= 3) node->setPosition3D(Vec3(realAt(pos, 0), realAt(pos, 1), realAt(pos, 2)));
    else node->setPosition(realAt(pos, 0), realAt(pos, 1));
    const TextPieces scale = nextWords(text, position);
    node->setScale(realAt(scale, 0), realAt(scale, 1));
    if (scale.size() >= 3) node->setScaleZ(realAt(scale, 2));
    const TextPieces rotation = nextWords(text, position);
    if (rotation.size() >= 3) node->setRotation3D(Vec3(realAt(rotation, 0), realAt(rotation, 1), realAt(rotation, 2)));
    else node->setRotation(realAt(rotation, 0));
    node->setOpacity(static_cast<std::uint8_t>(wordToInt(readValue(text, position))));
    const TextPieces size = nextWords(text, position);
    setSizeForType(nodeType, node, Size(tiny(realAt(size, 0)), tiny(realAt(size, 1))), flags);
    const TextPieces anchor = nextWords(text, position);
    node->setAnchorPoint(Vec2(realAt(anchor, 0), realAt(anchor, 1)));
    node->setLocalZOrder(wordToInt(readValue(text, position)));

    // Has to come before the COneAnim is built, since its constructor copies blend and records the
    // node as it stands then.
    parseAttributes(node, text, position, nodeType, blend, report);
    // Actions and states are the lines indented deeper than this one, which is itself skipped.
    const std::size_t actionTabs = leadingTabs(text, position);
    skipLine(text, position);

    auto* anim = new COneAnim(nodeType, std::move(stateName), std::move(sheets), node, std::move(arguments), blend,
                              depth, flags);
    // From here on the block owns this reference, and its destructor drops it.
    anim->scriptNode_ = scriptRef;
    node->release();

    while (position < text.size() && deeper(text, position, actionTabs)) {
        // The lines are still walked one by one, so that the position reaches the nested blocks
        // behind them.
        if (flags & kAnimNoActions) {
            skipLine(text, position);
            continue;
        }
        const std::size_t at = position + leadingTabs(text, position);
        if (startsWith(text, at, "State ")) {
            const std::size_t end = lineContentEnd(text, position);
            const std::size_t blank = text.find(' ', at + 6);
            // The name runs from behind "State " to the next blank or the end of the line. For two
            // tabs and "State walk", at is 2 and the end 12, which leaves 12 - 2 - 6 = 4
            // characters. The search for a blank may run into a later line, hence the min.
            const std::string name = text.substr(at + 6, std::min(blank, end) - at - 6);
            skipLine(text, position);
            // A state line without an action stores nothing.
            if (Action* action = anim->parseActions(text, position, static_cast<int>(actionTabs), report))
                anim->setStateAction(name, action);
        } else {
            // A line that names no state gives the default action; a second such line replaces the
            // first.
            anim->setDefaultAction(anim->parseActions(text, position, static_cast<int>(actionTabs), report));
        }
    }
    // One line between the actions and the nested blocks is passed over unread.
    skipLine(text, position);
    anim->readChildBlocks(text, position, tabs, report, suffix);
    return anim;
}

// Reads two lists of deeper blocks: plain children first, then, behind a line of names, the blocks
// to be attached under those names. The flags are passed down unchanged and the depth grows by
// one, which is what brings create to its limit.
void COneAnim::readChildBlocks(const std::string& text, std::size_t& position, std::size_t tabs,
                               SetFileReport* report, const std::string& suffix) {
    while (deeper(text, position, tabs)) {
        COneAnim* child = create(text, position, depth_ + 1, flags_, report, suffix);
        if (!child) break;
        addChildAnim(child);
    }
    std::string_view value;
    if (!readLineValue(text, position, value)) return;
    const TextPieces names(value, ' ');
    for (std::size_t i = 0; deeper(text, position, tabs); ++i) {
        COneAnim* child = create(text, position, depth_ + 1, flags_, report, suffix);
        if (!child) break;
        // Names are reused in turn when there are more blocks than names: with "a b", three blocks
        // get a, b and a. With no names each gets an empty one.
        attachChildAnim(child, names.empty() ? std::string() : std::string(names[i % names.size()]));
    }
    skipLine(text, position);
}

COneAnim::COneAnim(int type, std::string stateName, std::vector<std::string> sheets, Node* node,
                   std::vector<std::string> arguments, const BlendData& blend, int depth, std::uint32_t flags)
    : arguments_(std::move(arguments)),
      blend_(blend),
      depth_(depth),
      flags_(flags),
      type_(type),
      stateName_(std::move(stateName)),
      sheets_(std::move(sheets)),
      node_(node) {
    // The node must not be null, which create ensures with its fallback. This reference is
    // released in the destructor.
    node_->retain();
    recordInitial();
    node_->setUserData(this);
}

// Taken once at construction and not updated by playing. Copies start from these values, and
// CMultiAnimSet puts its external nodes back to them.
void COneAnim::recordInitial() {
    initial_.visible = node_->isVisible();
    initial_.position = node_->getPosition();
    initial_.anchor = node_->getAnchorPoint();
    initial_.scaleX = node_->getScaleX();
    initial_.scaleY = node_->getScaleY();
    initial_.rotation = node_->getRotation();
    initial_.opacity = node_->getOpacity();
    initial_.z = node_->getLocalZOrder();
    initial_.size = node_->getContentSize();
}

// Makes a deep copy: actions are cloned, nested blocks copied in turn, and the node built anew.
// The look comes from the recorded initial values, so copying in the middle of an animation gives
// the look the block started with. The owner and the ended mark are taken over from the source; a
// copy meant for another set needs setOwner.
COneAnim::COneAnim(const COneAnim& other)
    : ActionLineContext(),
      arguments_(other.arguments_),
      blend_(other.blend_),
      depth_(other.depth_),
      ended_(other.ended_),
      owner_(other.owner_),
      flags_(other.flags_),
      initial_(other.initial_),
      type_(other.type_),
      stateName_(other.stateName_),
      sheets_(other.sheets_) {
    states_.reserve(other.states_.size());
    for (const auto& [name, action] : other.states_) {
        Action* copy = action ? cloneAction(*action) : nullptr;
        if (copy) copy->retain();
        // A state whose action could not be cloned keeps its name, so the list of names and its
        // order stay the same.
        states_.emplace_back(name, copy);
    }
    if (other.defaultAction_) setDefaultAction(cloneAction(*other.defaultAction_));
    if (!other.node_) return;
    // Built again from the stored arguments and sheets. Type 0 has no such recipe and goes
    // straight to a plain node. If creation fails here, type_ keeps its value over a plain node,
    // which is why other methods check their casts as well as the type.
    Node* node = type_ == 0 ? nullptr : createNode(type_, arguments_, sheets_, blend_, flags_, &scriptNode_);
    if (!node) node = Node::create();
    node_ = node;
    node_->retain();
    node_->setCascadeColorEnabled(other.node_->isCascadeColorEnabled());
    node_->setCascadeOpacityEnabled(other.node_->isCascadeOpacityEnabled());
    node_->setVisible(initial_.visible);
    node_->setPosition(initial_.position.x, initial_.position.y);
    node_->setAnchorPoint(initial_.anchor);
    node_->setScaleX(initial_.scaleX);
    node_->setScaleY(initial_.scaleY);
    node_->setRotation(initial_.rotation);
    node_->setOpacity(initial_.opacity);
    node_->setLocalZOrder(initial_.z);
    node_->setPositionZ(static_cast<float>(initial_.z));
    node_->setUserData(this);
    // Comes after node_ is set, because both calls hang the nested node from it.
    for (const COneAnim* child : other.children_) addChildAnim(new COneAnim(*child));
    for (const auto& [child, name] : other.attached_) attachChildAnim(new COneAnim(*child), name);
}

// Nested blocks are deleted first, while this node is still held.
COneAnim::~COneAnim() {
    for (COneAnim* child : children_) delete child;
    for (const auto& entry : attached_) delete entry.first;
    if (defaultAction_) defaultAction_->release();
    for (const auto& entry : states_)
        if (entry.second) entry.second->release();
    Python::dropHeldReference(scriptNode_);
    if (node_) {
        // Others may keep the node alive after this, so its pointer back to the block is cleared.
        node_->setUserData(nullptr);
        node_->release();
    }
}

// Takes ownership of the child, which the destructor deletes. The child's node keeps the z order
// it already has.
void COneAnim::addChildAnim(COneAnim* child) {
    child->parent_ = this;
    if (node_ && child->node_) node_->addChild(child->node_, child->node_->getLocalZOrder());
    children_.push_back(child);
}

// Attachment targets are the named bones of a Spine node; other nodes, and names that are no
// bone, take the child directly.
void COneAnim::attachChildAnim(COneAnim* child, const std::string& name) {
    child->parent_ = this;
    Node* target = node_;
    if (auto* spine = dynamic_cast<spine::SpineAnimationExtend*>(spineNode()))
        if (Node* bone = spine->getBoneByName(name, false, false)) target = bone;
    if (target && child->node_) target->addChild(child->node_, child->node_->getLocalZOrder());
    // Keyed by the child and not by the name, since readChildBlocks can give several children the
    // same name.
    attached_[child] = name;
}

Action* COneAnim::parseActions(const std::string& text, std::size_t& position, int depth, SetFileReport* report) {
    // The block passes itself as the context, whose makeAction turns keywords into actions.
    return parseActionLine(text, position, depth, this, report);
}

// The new action is retained before the old one is released, so setting the same action again does
// not destroy it. Null clears the default.
void COneAnim::setDefaultAction(Action* action) {
    if (action) action->retain();
    if (defaultAction_) defaultAction_->release();
    defaultAction_ = action;
}

// A repeated name gets the new action in its old place, so states stay in the order in which they
// first appeared. The new action is retained before the old one is released, as in
// setDefaultAction.
void COneAnim::setStateAction(const std::string& name, Action* action) {
    if (action) action->retain();
    const std::size_t at = stateIndex(name);
    if (at == states_.size()) {
        states_.emplace_back(name, action);
        return;
    }
    if (states_[at].second) states_[at].second->release();
    states_[at].second = action;
}

// The pointer is borrowed. Null means either an unknown name or a state stored without an action.
Action* COneAnim::getStateAction(const std::string& name) const {
    const std::size_t at = stateIndex(name);
    return at == states_.size() ? nullptr : states_[at].second;
}

// Gives states_.size() for an unknown name, which callers must test before indexing.
std::size_t COneAnim::stateIndex(const std::string& name) const {
    std::size_t at = 0;
    while (at < states_.size() && states_[at].first != name) ++at;
    return at;
}

// Appends to names without clearing it, so one list can gather the states of several blocks.
void COneAnim::getStateNames(std::vector<std::string>& names) const {
    for (const auto& entry : states_) names.push_back(entry.first);
}

Action* COneAnim::runningAction() const { return node_ ? node_->getActionByTag(kActionTag) : nullptr; }

// Needs a node and a non-null action; callers check both. At a speed of 1 the action runs as it
// is. At other speeds, sprites and effects with a playback rate of their own are given it too.
void COneAnim::start(Action* action, float speed) {
    if (std::fabs(speed - 1.0f) > 0.000001f) {
        if (auto* advance = dynamic_cast<AdvanceSprite*>(node_)) advance->setTimeScale(speed);
        if (auto* effect = dynamic_cast<Eff3D::Effect3D*>(node_)) effect->setPlaySpeed(speed);
        // The rate of an existing wrapper is replaced, not multiplied: one of 2 started with speed
        // 3 runs at 3.
        if (auto* wrapper = dynamic_cast<Speed*>(action)) wrapper->setSpeed(speed);
        else if (Speed* wrapped = Speed::create(action, speed)) action = wrapped;
    }
    // The tag goes on the outermost action, the one given to the node; without it runningAction
    // would not find it and stop would leave it running.
    action->setTag(kActionTag);
    node_->runAction(action);
}

// A block that has the state plays it and passes the call on to its nested blocks. One that lacks
// it goes back to its default action, or stops and hides if it has none, and does not pass the
// state on. With spineOnly, blocks of other types than 6 return before either happens.
void COneAnim::playState(const std::string& state, bool loop, float speed, bool spineOnly) {
    if (spineOnly && type_ != 6) return;
    Action* running = runningAction();
    if (Action* action = getStateAction(state)) {
        if (!node_) {
            ended_ = true;
        } else {
            ended_ = false;
            if (running) {
                node_->stopAction(running);
                // The action just stopped may be the stored one itself, so the restart runs a
                // fresh clone. If cloning fails, nothing is started.
                action = cloneAction(*action);
            }
            if (action) start(loop ? makeEndless(action) : action, speed);
        }
        for (COneAnim* child : children_) child->playState(state, loop, speed, spineOnly);
        for (const auto& entry : attached_) entry.first->playState(state, loop, speed, spineOnly);
        return;
    }
    if (!node_) return;
    if (!defaultAction_) {
        // stop also reaches the nested blocks.
        stop();
        node_->setVisible(false);
    } else if (!running) {
        start(loop ? makeEndless(defaultAction_) : defaultAction_, speed);
    }
}

// With overSet a running action is replaced by a fresh clone; without it the node is only resumed
// and the action goes on where it was. The speed is for this block alone, as nested blocks are
// passed 1.
void COneAnim::play(bool overSet, bool loop, float speed) {
    if (defaultAction_ && node_) {
        ended_ = false;
        if (Action* running = runningAction()) {
            if (overSet) {
                node_->stopAction(running);
                if (Action* copy = cloneAction(*defaultAction_)) start(loop ? makeEndless(copy) : copy, speed);
            } else {
                node_->resume();
            }
        } else {
            start(loop ? makeEndless(defaultAction_) : defaultAction_, speed);
        }
    } else {
        // With nothing to play the block counts as ended at once, so it does not hold back the
        // check its parent makes in onAnimEnd.
        ended_ = true;
    }
    for (COneAnim* child : children_) child->play(overSet, loop, 1.0f);
    for (const auto& entry : attached_) entry.first->play(overSet, loop, 1.0f);
    if (spine::SpineAnimation* spine = spineNode()) spine->gotoPlay(0);
}

// Takes the action off the node, so a later play starts anew. ended_ is not changed here.
void COneAnim::stop() {
    if (Action* running = runningAction()) node_->stopAction(running);
    // A dynamic_cast of a null node gives null, so these steps need no node check of their own.
    if (auto* advance = dynamic_cast<AdvanceSprite*>(node_)) advance->stopAnimation();
    if (auto* set = type_ == 8 ? dynamic_cast<CAnimSet*>(node_) : nullptr) set->stopAnim();
    if (spine::SpineAnimation* spine = spineNode()) spine->gotoPause(0);
    for (COneAnim* child : children_) child->stop();
    for (const auto& entry : attached_) entry.first->stop();
}

// The running action stays on the node, unlike in stop, which lets resume go on from the same
// point.
void COneAnim::pause() {
    if (node_) node_->pause();
    if (auto* set = type_ == 8 ? dynamic_cast<CAnimSet*>(node_) : nullptr) set->pauseAnim();
    if (spine::SpineAnimation* spine = spineNode()) spine->gotoPause(0);
    for (COneAnim* child : children_) child->pause();
    for (const auto& entry : attached_) entry.first->pause();
}

void COneAnim::resume() {
    if (node_) node_->resume();
    if (auto* set = type_ == 8 ? dynamic_cast<CAnimSet*>(node_) : nullptr) set->resumeAnim();
    if (spine::SpineAnimation* spine = spineNode()) spine->gotoPlay(0);
    for (COneAnim* child : children_) child->resume();
    for (const auto& entry : attached_) entry.first->resume();
}

// Passes an end upwards once all children have ended. With two children, the end of the first
// reaches the parent, which finds the second still going and returns; the end of the second gets
// through, and at depth 0 the owner set is told.
void COneAnim::onAnimEnd() {
    ended_ = true;
    if (!node_) return;
    for (const COneAnim* child : children_)
        if (!child->isEnded()) return;
    if (depth_ != 0) {
        if (parent_) parent_->onAnimEnd();
    } else if (owner_) {
        owner_->checkAnimsEnded();
    }
}

// Goes straight to the owner at any depth, without climbing through the parents as an end does.
void COneAnim::onKeyFrame(const std::string& name) {
    if (owner_) owner_->onKeyFrame(name);
}

bool COneAnim::refreshEnded() {
    ended_ = runningAction() == nullptr;
    bool result = ended_;
    for (COneAnim* child : children_) result = child->refreshEnded();
    return result;
}

void COneAnim::advance(float time) {
    if (Action* running = runningAction()) {
        // An interval action takes its first step as its start and ignores the time given. The
        // zero step uses that up, so a following step of 0.5 really moves a fresh action by 0.5.
        running->step(0);
        running->step(time);
    }
    for (COneAnim* child : children_) child->advance(time);
    for (const auto& entry : attached_) entry.first->advance(time);
}

// Sets the progress of this node's action alone, without touching nested blocks. An endless action
// has no overall end to measure against, so the progress goes to its inner action.
void COneAnim::updateRunning(float progress) {
    Action* running = runningAction();
    if (!running) return;
    if (auto* endless = dynamic_cast<RepeatForeverEx*>(running)) endless->updateInner(progress);
    else running->update(progress);
}

// Looks at the default action only. An endless one reports the length of a single round, and an
// action without a duration, or no action, gives 0.
float COneAnim::getDuration() const {
    if (auto* endless = dynamic_cast<RepeatForeverEx*>(defaultAction_)) return endless->getInnerDuration();
    if (auto* timed = dynamic_cast<FiniteTimeAction*>(defaultAction_)) return timed->getDuration();
    return 0;
}

// Null for other types and for a type 6 block that has a plain node, so callers need just one
// test.
spine::SpineAnimation* COneAnim::spineNode() const {
    return type_ == 6 ? dynamic_cast<spine::SpineAnimation*>(node_) : nullptr;
}

bool COneAnim::isGrey() const {
    if (!(flags_ & kAnimShaderSprites)) return false;
    if (auto* spine = dynamic_cast<spine::SpineAnimationExtend*>(spineNode())) return spine->isGrey();
    if (type_ != 1 && type_ != 4 && type_ != 9) return false;
    auto* sprite = dynamic_cast<ShaderSprite*>(node_);
    return sprite && sprite->isGrey();
}

void COneAnim::setGrey(bool on) {
    // Returning here misses nothing below, because nested blocks are created with the same flags.
    if (!(flags_ & kAnimShaderSprites)) return;
    if (type_ == 1 || type_ == 4 || type_ == 9)
        if (auto* sprite = dynamic_cast<ShaderSprite*>(node_)) sprite->setGrey(on);
    if (auto* spine = dynamic_cast<spine::SpineAnimationExtend*>(spineNode())) spine->setGrey(on);
    for (COneAnim* child : children_) child->setGrey(on);
}

namespace {

// The action a script factory under config["COneAction"][name] makes from the node's wrapper
// and the further words; a zero delay when there is none.
Action* scriptAction(Node* node, const ActionWords& w) {
    // Every failure in here gives a zero delay instead of null, so the line still gets an action
    // that takes no time.
    if (!animPyConfig()) return DelayTime::create(0);
    Python::PyRef name = Python::PyRef::steal(PyUnicode_FromString(std::string(w.text(1)).c_str()));
    PyObject* factory = animPyFactory("COneAction", name.get());
    if (!factory) {
        PyErr_Clear();
        return DelayTime::create(0);
    }
    // Words 0 and 1 are the keyword and the factory name. For "PyAction shake 3 fast" extra is 2,
    // and the factory is called with the wrapper, "3" and "fast".
    const Py_ssize_t extra = w.count() > 2 ? static_cast<Py_ssize_t>(w.count() - 2) : 0;
    Python::PyRef args = Python::PyRef::steal(PyTuple_New(1 + extra));
    if (!args) return DelayTime::create(0);
    auto* wrapper = static_cast<PyObject*>(node ? node->getPyObject() : nullptr);
    // The tuple takes over a reference, so a new one is made for the wrapper, or for None when the
    // node has no wrapper.
    PyTuple_SET_ITEM(args.get(), 0, Py_NewRef(wrapper ? wrapper : Py_None));
    for (Py_ssize_t i = 0; i < extra; ++i) {
        const std::string_view word = w.text(static_cast<std::size_t>(i) + 2);
        PyTuple_SET_ITEM(args.get(), i + 1, PyUnicode_DecodeUTF8(word.data(), word.size(), "replace"));
    }
    Python::PyRef result = Python::PyRef::steal(PyObject_CallObject(factory, args.get()));
    if (!result) {
        PyErr_Print();
        return DelayTime::create(0);
    }
    auto* action = dynamic_cast<Action*>(Python::liveRef(result.get()));
    if (!action) return DelayTime::create(0);
    reinterpret_cast<Python::PyRefObject*>(result.get())->entrusted = 1;
    // The script result is released on return and may take the action with it; this pair keeps the
    // action alive until the autorelease pool is emptied.
    action->retain();
    action->autorelease();
    return action;
}

}  // namespace

// Null has two meanings that known tells apart: with known false the keyword is not one of these,
// with known true the keyword is understood but gives no action, as ParticleSwitch does while
// particles are turned off.
Action* COneAnim::makeAction(const ActionWords& w, const SetFileLine& line, bool& known) {
    known = true;
    const std::string_view keyword = w.text(0);
    const bool async = (flags_ & kAnimAsync) != 0;
    const BlendData blend = animSetLimits().noBlend ? BlendData() : blend_;
    // Passes a failed creation through as null and otherwise sets whether the action waits for its
    // texture, which follows kAnimAsync.
    auto waiting = [async](auto* action) {
        if (action) action->setWaitForTexture(async);
        return action;
    };
    if (keyword == "ActionEnd") return ActionEnd::create();
    if (keyword == "AnimEnd") return AnimEnd::create();
    if (keyword == "KeyFrame") return KeyFrame::create(std::string(w.text(1)));
    if (keyword == "Picture") {
        const std::string name(w.text(1));
        const bool fullNames = (flags_ & kAnimFullFrameNames) != 0;
        // Said once as the set is read; the action then finds the picture missing silently.
        if (!async && !sheets_.empty()) sheetPictureExists(frameNameOf(name, fullNames), name, sheets_, line);
        return Picture::create({name, sheets_, blend, fullNames, async});
    }
    if (keyword == "SetHSL") {
        if (type_ != 9 && type_ != 7 && !(flags_ & kAnimShaderSprites)) return nullptr;
        return waiting(ActionHSL::create(w.integer(1) != 0, w.integer(2), w.integer(3), w.integer(4)));
    }
    if (keyword == "HSLTo") return waiting(HSLTo::create(w.number(1), w.integer(2), w.integer(3), w.integer(4)));
    if (keyword == "HSLBy") return waiting(HSLBy::create(w.number(1), w.integer(2), w.integer(3), w.integer(4)));
    if (keyword == "ParticleSwitch") return animSetLimits().noParticle ? nullptr : ParticleSwitch::create(w.integer(1));
    if (keyword == "AnimSet") {
        const std::string state(w.count() >= 3 ? w.text(2) : std::string_view());
        // The check serves the report alone; the action is made whether or not the nested set has
        // the state.
        if (auto* set = type_ == 8 ? dynamic_cast<CAnimSet*>(node_) : nullptr)
            if (w.integer(1) == 1 && !state.empty() && !set->getPath().empty() && !set->hasState(state))
                line.line("state " + quotedWord(state), set->expectedStates());
        return PlayAnimSet::create(w.integer(1), state);
    }
    if (keyword == "AdvanceAnim") return PlayAdvance::create(std::string(w.text(1)), w.integer(2), blend);
    if (keyword == "SpineAnim") return PlaySpine::create(std::string(w.text(1)), w.integer(2) != 0, w.count() > 3 ? w.integer(3) : -1);
    if (keyword == "ChgEffect3D") {
        // Each value "-" or absent keeps its default.
        auto value = [&](std::size_t i, int fallback) { return i < w.count() && w.text(i) != "-" ? w.integer(i) : fallback; };
        // For "ChgEffect3D - 5" the values are -1, 5, 0, -1 and -1.
        return ChgEffect3D::create({value(1, -1), value(2, -1), value(3, 0), value(4, -1), value(5, -1)});
    }
    if (keyword == "ChgSprite3D") return ChgSprite3D::create(std::string(w.text(1)));
    // node_ is already set here, since create builds the block before it reads any action.
    if (keyword == "PyAction") return scriptAction(node_, w);
    known = false;
    return nullptr;
}

}  // namespace engine::extension
