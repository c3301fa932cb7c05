/*
 * Builds a scene node from the text of an animation set and drives its animation blocks as one.
 * The header and root lines configure the node itself; the blocks after them become COneAnim
 * objects, kept in m_Anims, whose nodes hang below this one, directly or inside a clipping
 * container. createCopy reaches the same structure from another set without reading text. States
 * are played by name through a queue: checkAnimsEnded finds that the blocks have ended, and
 * onActionEnd then moves the queue on and tells the script. The look and time calls pass their
 * values on to the blocks.
 */
#include "animsetnode/AnimSet.h"

#include <algorithm>
#include <cstring>

#include "animset/AnimFileCache.h"
#include "animset/AnimSetText.h"
#include "animset/SetFileReport.h"
#include "animsetnode/AnimSprites.h"
#include "animsetnode/OneAnim.h"
#include "effects/Effect3D.h"
#include "engine/2d/ClippingNode.h"
#include "engine/2d/Layer.h"
#include "engine/2d/ScissorNode.h"
#include "engine/base/Log.h"
#include "files/FileMistake.h"
#include "files/FileUtils.h"
#include "script/PyRef.h"
#include "script/PythonError.h"
#include "spinenode/SpineAnimation.h"
#include "spritex/ShaderSprite.h"

namespace engine::extension {

namespace {

// A word past the end of the line reads as 0, here and in realAt, so a short header line still
// loads; checkNumbers is what reports it.
int intAt(const TextPieces& parts, std::size_t i) { return i < parts.size() ? wordToInt(parts[i]) : 0; }
float realAt(const TextPieces& parts, std::size_t i) {
    return i < parts.size() ? static_cast<float>(wordToDouble(parts[i])) : 0.0f;
}

// The file's text through the cache; it ends at its first zero byte.
std::string readSetText(const std::string& path) {
    AnimFileCache& cache = AnimFileCache::instance();
    // The hit is returned by value, so the caller's text does not depend on the cache entry
    // staying alive.
    if (cache.capacity() != 0)
        if (const std::string* cached = cache.find(path)) return *cached;
    FileUtils* files = FileUtils::getInstance();
    std::string text = files ? files->getStringFromFile(path) : std::string();
    // Cuts at the first zero byte: "ab", a zero and "cd" become just "ab", and that shortened text
    // is what gets cached.
    text.resize(std::strlen(text.c_str()));
    // An empty result is not cached, so a file that could not be read is tried again at the next
    // request.
    if (!text.empty()) cache.insert(path, text);
    return text;
}

// Null when the block has no node or one of another class, so callers test the result before use.
ShaderSprite* shaderNodeOf(const COneAnim* anim) { return dynamic_cast<ShaderSprite*>(anim->getNode()); }

bool contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The names not in the list yet, appended in their order.
void appendNew(std::vector<std::string>& list, std::vector<std::string> names) {
    // The check runs against the growing list, so repeats within names collapse too: {a} with {b,
    // a, b} added becomes {a, b}.
    for (std::string& name : names)
        if (!contains(list, name)) list.push_back(std::move(name));
}

// A header line of numbers: its first word that is not one, or a count other than its own.
void checkNumbers(SetFileReport& report, std::size_t start, const TextPieces& words, std::size_t count,
                  bool integer) {
    // This only reports and changes no value. A bad word wins over a wrong count, so a line gets
    // one report at most: with a count of 6, "1 2 x" reports x, while "1 2" reports 2 numbers
    // where 6 are expected.
    for (std::size_t i = 0; i < words.size() && i < count; ++i)
        if (!isWholeNumber(words[i], integer)) {
            report.word(start, words[i], integer ? "an integer" : "a number");
            return;
        }
    if (words.size() != count)
        report.line(start, std::to_string(words.size()) + " numbers", std::to_string(count));
}

// Must match the keys compared in parseRootKey: a key handled there but absent here would be
// applied and still be reported as unknown.
constexpr const char* kRootKeys[] = {"RootPos",         "RootScale",     "RootRotation", "RootSize",
                                     "RootAnchorPoint", "PolygonEdgeBox"};

// A root line whose key is none of the root keys; true when it begins a block, which means the
// header's empty line is missing: the lines after it are then not reported one by one.
bool reportRootKey(SetFileReport& report, std::size_t start, const std::string& key) {
    for (const char* known : kRootKeys)
        if (key == known) return false;
    if (key == "AnimType") {
        report.word(start, key, "the empty line that ends the header before it");
        return true;
    }
    report.word(start, key, "a root key (" + joinedNames(kRootKeys) + ") or the empty line that ends the header");
    return false;
}

// The line where the blocks ended, unless only blank text follows it.
void reportLeftover(const std::string& text, std::size_t position, SetFileReport& report) {
    if (text.find_first_not_of(" \t\r\n", position) == std::string::npos) return;
    const std::string_view line = std::string_view(text).substr(position, lineContentEnd(text, position) - position);
    const std::size_t from = line.find_first_not_of(" \t");
    // The line where reading stopped is blank, yet the first check found text further on, so the
    // blank line itself is reported.
    if (from == std::string_view::npos) {
        report.line(position, "an empty line", "AnimType: no block after it is read");
        return;
    }
    const std::string_view rest = line.substr(from);
    report.word(position, rest.substr(0, rest.find(' ')), "AnimType");
}

// Runs the visit on the animation, then on its children and, when asked, its attached ones.
template <class Visit>
void eachSubAnim(COneAnim* anim, bool attached, const Visit& visit) {
    // The parent comes before its children, and the attached choice is handed down unchanged
    // through all levels.
    visit(anim);
    for (COneAnim* child : anim->getChildren()) eachSubAnim(child, attached, visit);
    if (attached)
        for (const auto& entry : anim->getAttachedChildren()) eachSubAnim(entry.first, attached, visit);
}

}  // namespace

CAnimSet* CAnimSet::create() { return createNode<CAnimSet>(); }

CAnimSet::CAnimSet() {
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
}

// Returns null when the node can't be created. The queue and the current state name are not taken
// over, so the copy starts with nothing queued.
CAnimSet* CAnimSet::createCopy(const CAnimSet& source) {
    CAnimSet* set = create();
    if (!set) return nullptr;
    set->copyFields(source);
    set->m_HasContainer = source.m_HasContainer;
    set->m_ContainerSize = source.m_ContainerSize;
    set->m_AllStateNames = source.m_AllStateNames;
    set->m_Speed = source.m_Speed;
    set->m_CurLoop = source.m_CurLoop;
    set->m_SetupToFirstFramePos = source.m_SetupToFirstFramePos;
    set->m_LoadPlistFilter = source.m_LoadPlistFilter;
    set->m_ActionEndCb = source.m_ActionEndCb;
    set->m_KeyFrameCb = source.m_KeyFrameCb;
    // Must follow the field copies: createContainer reads the container fields and the load flags,
    // and setGrey reads the grey state and the flags.
    set->cloneAnims(source.m_Anims);
    set->setName(set->m_Path);
    return set;
}

void CAnimSet::copyFields(const CAnimSet& source) {
    setCascadeColorEnabled(source.isCascadeColorEnabled());
    setCascadeOpacityEnabled(source.isCascadeOpacityEnabled());
    m_AnimName = source.m_AnimName;
    m_Path = source.m_Path;
    m_ValuableRect = source.m_ValuableRect;
    m_KeyPoint = source.m_KeyPoint;
    m_RowCol = source.m_RowCol;
    m_LoadFlags = source.m_LoadFlags;
    m_IsGrey = source.m_IsGrey;
}

CAnimSet::~CAnimSet() {
    // The blocks go first, because their nodes may be children of m_ContainerInner and are
    // detached through their parent, which must still exist then.
    removeAllAnims();
    if (m_Container) {
        if (m_ContainerInner) m_Container->removeChild(m_ContainerInner, true);
        removeChild(m_Container, true);
    }
}

// False means either a failure or that this path is already loaded with these flags, in which case
// nothing is touched. After a failure m_Path stays empty, so asking for the same file again does
// read it again.
bool CAnimSet::initWithFile(const std::string& path, std::uint32_t flags) {
    if (path == m_Path && flags == m_LoadFlags) return false;
    m_AnimName.clear();
    m_Path.clear();
    m_ValuableRect = Rect();
    m_KeyPoint = Vec2();
    m_RowCol = Vec2();
    m_LoadFlags = flags;
    m_CurStateName.clear();
    m_ReportedStates.clear();
    removeAllAnims();
    const std::string text = readSetText(path);
    if (text.empty()) {
        logError("CAnimSet: Can not find the file: %s", path.c_str());
        return false;
    }
    std::size_t position = 0;
    HeaderStates states;
    if (!parseHeader(text, position, path, states)) return false;
    // Set only once the header is accepted, and before the blocks are read, since their reports
    // take the file name from m_Path. parseHeader gets the path as a parameter for that reason.
    m_Path = path;
    setName(path);
    parseAnimations(text, position, flags);
    // Has to wait for the blocks, as it compares the header's state names with the states they
    // define.
    reportUndefinedStates(text, states);
    return true;
}

bool CAnimSet::parseHeader(const std::string& text, std::size_t& position, const std::string& path,
                           HeaderStates& states) {
    std::string line, key, value;
    const bool read = readLine(text, position, line, key, value);
    // Both ends of the version range are accepted. This is the one check that makes parseHeader
    // fail; mistakes in later lines are reported and loading goes on.
    if (!read || key != "Version" || compareVersion(value, kMinVersion) < 0 || compareVersion(value, kMyVersion) > 0) {
        log("CAnimSet: %s illegal Version: %s (MIN_VERSION: %s MY_VERSION: %s)", path.c_str(),
            read ? value.c_str() : "", kMinVersion, kMyVersion);
        return false;
    }
    SetFileReport report(path, text);
    // Lines 2 to 4 are required; a missing one reads as zeros.
    m_AnimName = readValue(text, position);
    // Reports locate a line by the offset of its beginning, so the offset is kept before the read
    // moves position past it.
    std::size_t start = position;
    const TextPieces rect(readValue(text, position), ' ');
    checkNumbers(report, start, rect, 6, false);
    // Six numbers share this line: "0 0 64 32 32 16" gives the rectangle (0, 0, 64, 32) and the
    // key point (32, 16).
    m_ValuableRect = Rect(realAt(rect, 0), realAt(rect, 1), realAt(rect, 2), realAt(rect, 3));
    m_KeyPoint = Vec2(realAt(rect, 4), realAt(rect, 5));
    start = position;
    const TextPieces rowCol(readValue(text, position), ' ');
    checkNumbers(report, start, rowCol, 2, true);
    m_RowCol = Vec2(static_cast<float>(intAt(rowCol, 0)), static_cast<float>(intAt(rowCol, 1)));

    start = position;
    std::string_view optional;
    // The header may end here or before the state names; both early returns count as success.
    if (!readLineValue(text, position, optional)) return true;
    const TextPieces container(optional, ' ');
    checkNumbers(report, start, container, 3, true);
    // A nonzero first number asks for a container: "1 200 100" means one that is 200 wide and 100
    // high.
    m_HasContainer = intAt(container, 0) != 0;
    m_ContainerSize = Size(static_cast<float>(intAt(container, 1)), static_cast<float>(intAt(container, 2)));

    // Kept for reportUndefinedStates, which points back at this line after the blocks have been
    // read.
    states.line = position;
    if (!readLineValue(text, position, optional)) return true;
    const TextPieces names(optional, ' ');
    // The header's names enter the list before those of the blocks, so index 0 of setAnimByIndex
    // is the first name written here.
    for (std::size_t i = 0; i < names.size(); ++i) m_AllStateNames.emplace_back(names[i]);
    states.names = names.strings();

    start = position;
    bool more = readLine(text, position, line, key, value);
    bool inBlocks = false;
    // Each pass judges the line already read, then parseRootKey applies it and reads the next, so
    // start must be moved before that call. Once inBlocks is true it stays so: the remaining lines
    // up to the next stop are still consumed, but no longer reported.
    while (more) {
        if (!inBlocks) inBlocks = reportRootKey(report, start, key);
        start = position;
        more = parseRootKey(text, position, line, key, value);
    }
    return true;
}

// A state that several blocks define appears once, at the place where it was first met.
std::vector<std::string> CAnimSet::blockStates() const {
    std::vector<std::string> names, all;
    for (const COneAnim* anim : m_Anims) anim->getStateNames(names);
    appendNew(all, std::move(names));
    return all;
}

std::vector<std::string> CAnimSet::knownStates() const {
    std::vector<std::string> all = m_AllStateNames;
    appendNew(all, blockStates());
    return all;
}

void CAnimSet::reportUndefinedStates(const std::string& text, const HeaderStates& states) const {
    // Without actions no block keeps its states; without blocks the line that ended them is
    // the mistake to mend.
    if (states.names.empty() || (m_LoadFlags & kAnimNoActions) || m_Anims.empty()) return;
    const std::vector<std::string> defined = blockStates();
    const std::string expected =
        "a state that a block's State line defines (" + (defined.empty() ? "none does" : joinedNames(defined)) + ")";
    SetFileReport report(m_Path, text);
    for (const std::string& name : states.names)
        if (!contains(defined, name))
            report.line(states.line, "state " + quotedWord(name), expected);
}

bool CAnimSet::hasState(const std::string& state) const {
    // The stored list is searched first; the states of the blocks are gathered only when it lacks
    // the name.
    return contains(m_AllStateNames, state) || contains(blockStates(), state);
}

std::string CAnimSet::expectedStates() const {
    const std::vector<std::string> all = knownStates();
    return "a state of " + m_Path + " (" + (all.empty() ? std::string("it has none") : joinedNames(all)) + ")";
}

// Each missing state is logged once per load, however often it is asked for, because initWithFile
// empties m_ReportedStates. A set without a path or loaded without actions logs nothing.
void CAnimSet::reportMissingState(const char* call, const std::string& state) {
    if (m_Path.empty() || (m_LoadFlags & kAnimNoActions) || hasState(state)) return;
    if (contains(m_ReportedStates, state)) return;
    m_ReportedStates.push_back(state);
    logFileMistake(m_Path, call, "state " + quotedWord(state), expectedStates());
}

// Applies the line held in key and value, then overwrites line, key and value with the next one;
// the result tells whether there was a next one. For the position and the rotation, a third number
// selects the 3D setter: "10 20" sets a 2D position, "10 20 5" a 3D one.
bool CAnimSet::parseRootKey(const std::string& text, std::size_t& position, std::string& line, std::string& key,
                            std::string& value) {
    const TextPieces parts(value, ' ');
    const std::size_t n = parts.size();
    if (key == "RootPos") {
        if (n > 2)
            setPosition3D(Vec3(static_cast<float>(intAt(parts, 0)), static_cast<float>(intAt(parts, 1)),
                               static_cast<float>(intAt(parts, 2))));
        else
            setPosition(static_cast<float>(intAt(parts, 0)), static_cast<float>(intAt(parts, 1)));
    } else if (key == "RootScale") {
        setScale(realAt(parts, 0), realAt(parts, 1));
        if (n > 2) setScaleZ(realAt(parts, 2));
    } else if (key == "RootRotation") {
        if (n > 2)
            setRotation3D(Vec3(static_cast<float>(intAt(parts, 0)), static_cast<float>(intAt(parts, 1)),
                               static_cast<float>(intAt(parts, 2))));
        else
            setRotation(static_cast<float>(intAt(parts, 0)));
    } else if (key == "RootSize") {
        setContentSize(Size(realAt(parts, 0), realAt(parts, 1)));
    } else if (key == "RootAnchorPoint") {
        setAnchorPoint(Vec2(realAt(parts, 0), realAt(parts, 1)));
    }
    // "PolygonEdgeBox" and any other key: consumed, nothing applied.
    return readLine(text, position, line, key, value);
}

void CAnimSet::createContainer() {
    // Does nothing when a container exists already, so both ways of filling the set can call it
    // before adopting blocks.
    if (!m_HasContainer || m_Container) return;
    const float w = m_ContainerSize.width, h = m_ContainerSize.height;
    if (m_LoadFlags & kAnimClippingContainer) {
        // The white layer is the stencil: it has the container's size, and only what falls within
        // it is drawn.
        ClippingNode* clip = ClippingNode::create(LayerColor::create(Color4B{255, 255, 255, 255}, w, h));
        if (clip) clip->setContentSize(m_ContainerSize);
        m_Container = clip;
    } else {
        m_Container = ScissorNode::create(m_ContainerSize);
    }
    if (!m_Container) return;
    // The two offsets cancel out, so a block at (0, 0) keeps the set's origin while the clipped
    // area is centred on it. For 200 by 100 the container sits at (-100, -50) and the inner node
    // at (100, 50).
    m_Container->setPosition(-0.5f * w, -0.5f * h);
    m_ContainerInner = Node::create();
    m_ContainerInner->setPosition(0.5f * w, 0.5f * h);
    m_Container->addChild(m_ContainerInner);
    addChild(m_Container);
}

// Takes ownership: removeAllAnims later deletes the block. One without a node is kept in the list
// as well, so loops over m_Anims that use the node must allow for null.
void CAnimSet::adoptAnim(COneAnim* anim) {
    anim->setOwner(this);
    if (Node* node = anim->getNode()) {
        Node* parent = m_HasContainer && m_ContainerInner ? m_ContainerInner : this;
        // Passing the node's own order keeps the layering the block was created with.
        parent->addChild(node, node->getLocalZOrder());
    }
    m_Anims.push_back(anim);
}

COneAnim* CAnimSet::nextBlock(const std::string& text, std::size_t& position, std::uint32_t flags,
                              SetFileReport& report) {
    COneAnim* anim = COneAnim::create(text, position, 0, flags, &report, m_LoadPlistFilter);
    // A null block ends the loop in parseAnimations, so the remaining text is examined once, from
    // the offset where reading stopped.
    if (!anim) reportLeftover(text, position, report);
    return anim;
}

void CAnimSet::parseAnimations(const std::string& text, std::size_t& position, std::uint32_t flags) {
    createContainer();
    SetFileReport report(m_Path, text);
    while (COneAnim* anim = nextBlock(text, position, flags, report)) {
        adoptAnim(anim);
        std::vector<std::string> names;
        anim->getStateNames(names);
        appendNew(m_AllStateNames, std::move(names));
    }
    // The new blocks know nothing of a grey state chosen earlier, so it is applied to them again.
    setGrey(m_IsGrey);
}

void CAnimSet::cloneAnims(const std::vector<COneAnim*>& anims) {
    createContainer();
    for (const COneAnim* source : anims) adoptAnim(new COneAnim(*source));
    setGrey(m_IsGrey);
}

void CAnimSet::removeAllAnims() {
    for (COneAnim* anim : m_Anims) {
        // The parent is asked from the node, since it can be this set or the inner container. The
        // node is detached before the delete because it is reached through the block.
        if (Node* node = anim->getNode(); node && node->getParent()) node->getParent()->removeChild(node, true);
        delete anim;
    }
    m_Anims.clear();
}

// ---- states ----

void CAnimSet::playAnimByState(const std::string& state, bool loop) {
    // Without blocks neither the state name nor the loop flag is remembered.
    if (m_Anims.empty()) return;
    // Loops over a copy of the list, so the iteration stays valid even if m_Anims changes while a
    // block starts to play.
    for (COneAnim* anim : std::vector<COneAnim*>(m_Anims)) anim->playState(state, loop, m_Speed, m_SetupToFirstFramePos);
    m_CurLoop = loop;
    m_CurStateName = state;
}

// Drops whatever was waiting, and leaves the new state as the front entry, which onActionEnd takes
// for the one playing.
void CAnimSet::setAnim(const std::string& state, bool loop) {
    m_AnimQueue.clear();
    playAnimByState(state, loop);
    m_AnimQueue.push_back({state, loop});
}

// Plays at once only if nothing is queued; otherwise the state waits. After setAnim("idle", false)
// and addAnim("walk", true), walk starts when idle has ended. Behind a looping entry it waits
// until setAnim replaces the queue, as onActionEnd never removes a looping front.
void CAnimSet::addAnim(const std::string& state, bool loop) {
    if (m_AnimQueue.empty()) playAnimByState(state, loop);
    m_AnimQueue.push_back({state, loop});
}

void CAnimSet::setAnimByIndex(int index, bool loop) {
    // A bad index is logged and leaves the queue and the running state as they are.
    if (index < 0 || static_cast<std::size_t>(index) >= m_AllStateNames.size()) {
        logError("index >= m_AllStateNames.size");
        return;
    }
    setAnim(m_AllStateNames[static_cast<std::size_t>(index)], loop);
}

void CAnimSet::addAnimByIndex(int index, bool loop) {
    if (index < 0 || static_cast<std::size_t>(index) >= m_AllStateNames.size()) {
        logError("index >= m_AllStateNames.size");
        return;
    }
    addAnim(m_AllStateNames[static_cast<std::size_t>(index)], loop);
}

// A set with state names plays the first of them through the queue, and overSet then has no
// effect. Only a set without names starts its blocks directly.
void CAnimSet::playAnim(bool overSet, bool loop) {
    if (m_Anims.empty()) return;
    if (!m_AllStateNames.empty()) {
        setAnimByIndex(0, loop);
        return;
    }
    for (COneAnim* anim : m_Anims) anim->play(overSet, loop, m_Speed);
}

void CAnimSet::stopAnim() {
    for (COneAnim* anim : m_Anims) anim->stop();
}
void CAnimSet::pauseAnim() {
    for (COneAnim* anim : m_Anims) anim->pause();
}
void CAnimSet::resumeAnim() {
    for (COneAnim* anim : m_Anims) anim->resume();
}

// One block still running is enough to hold back the end event.
void CAnimSet::checkAnimsEnded() {
    for (const COneAnim* anim : m_Anims)
        if (!anim->isEnded()) return;
    onActionEnd();
    // Comes after onActionEnd, which may already have started the next queued state on these same
    // blocks.
    for (COneAnim* anim : m_Anims) anim->refreshEnded();
}

// Returns a new reference that the caller must release; both callers hand it to a PyRef. Null
// means there is no wrapper or no callable of that name.
PyObject* CAnimSet::wrapperCallable(const char* name) const {
    auto* wrapper = static_cast<PyObject*>(getPyObject());
    if (!wrapper) return nullptr;
    PyObject* attribute = PyObject_GetAttrString(wrapper, name);
    if (!attribute || !PyCallable_Check(attribute)) {
        // A failed lookup leaves a Python error set. Handlers are optional, so it is cleared here
        // instead of surfacing in a later, unrelated call.
        PyErr_Clear();
        Py_XDECREF(attribute);
        return nullptr;
    }
    return attribute;
}

void CAnimSet::onActionEnd() {
    // Script code run below may let go of the last reference to this set; the retain keeps it
    // alive until the method returns.
    ScopedRetain keep(this);
    if (Python::PyRef handler = Python::PyRef::steal(wrapperCallable("ActionEnd"))) {
        Python::PyRef result = Python::PyRef::steal(PyObject_CallNoArgs(handler.get()));
        if (!result) Debug::printPythonError();
    }
    if (m_AnimQueue.empty()) {
        m_CurStateName.clear();
    } else if (!m_AnimQueue.front().loop) {
        m_AnimQueue.erase(m_AnimQueue.begin());
        if (!m_AnimQueue.empty()) {
            // Copied, so the name passed on stays valid even if the queue changes during the play.
            const AnimQueueEntry next = m_AnimQueue.front();
            playAnimByState(next.state, next.loop);
        }
    }
    // Called last, so this callback sees the queue already moved on, whereas the wrapper's handler
    // ran before that.
    m_ActionEndCb.call({});
}

// The wrapper's own method is called first and the stored callback second. An error in the former
// is printed and does not hold back the latter.
void CAnimSet::onKeyFrame(const std::string& name) {
    ScopedRetain keep(this);
    if (Python::PyRef handler = Python::PyRef::steal(wrapperCallable("KeyFrame"))) {
        Python::PyRef result = Python::PyRef::steal(PyObject_CallFunction(handler.get(), "s", name.c_str()));
        if (!result) Debug::printPythonError();
    }
    m_KeyFrameCb.call(name);
}

// Compares with the state name each block reports at this moment and returns the first match, or
// null.
COneAnim* CAnimSet::getAnimByName(const std::string& name) const {
    for (COneAnim* anim : m_Anims)
        if (anim->getStateName() == name) return anim;
    return nullptr;
}

// ---- look ----

void CAnimSet::setGrey(bool grey) {
    // Stored even when the flags rule out shader sprites, so that copies and a later load with
    // other flags can still apply it.
    m_IsGrey = grey;
    if (!(m_LoadFlags & kAnimShaderSprites)) return;
    for (COneAnim* anim : m_Anims) anim->setGrey(grey);
}

// The two kinds take different scales: type 5 is limited to -1 to 1, while shader sprites get the
// whole part. A light of 2.7 thus becomes a brightness of 1 for the former and a light of 2 for
// the latter. Child blocks are not visited.
void CAnimSet::setLight(float light) {
    for (COneAnim* anim : m_Anims) {
        const int type = anim->getAnimType();
        if (type == 5) {
            if (auto* sprite = dynamic_cast<CAniSprite*>(anim->getNode())) {
                sprite->setBrightness(std::clamp(light, -1.0f, 1.0f));
                sprite->updateColor();
            }
        } else if ((m_LoadFlags & kAnimShaderSprites) && (type == 1 || type == 4)) {
            if (ShaderSprite* sprite = shaderNodeOf(anim)) sprite->setLight(static_cast<int32_t>(light));
        }
    }
}

void CAnimSet::setBlurOfAnim(COneAnim* anim, bool enable, float radius, float samples) {
    // Attached blocks are left out here, unlike in setHSLOfAnim and setSimplePalOfAnim.
    eachSubAnim(anim, false, [&](COneAnim* a) {
        if (a->getAnimType() == 9 || a->getAnimType() == 7)
            if (ShaderSprite* sprite = shaderNodeOf(a)) sprite->setBlur(enable, radius, samples);
    });
}

void CAnimSet::setBlur(bool enable, float radius, float samples) {
    for (COneAnim* anim : m_Anims) setBlurOfAnim(anim, enable, radius, samples);
}

// Sprites and 3D effects are reached by different casts; a block whose type fits but whose node is
// of another class is passed over.
void CAnimSet::setHSLOfAnim(COneAnim* anim, bool enable, int h, int s, int l) {
    eachSubAnim(anim, true, [&](COneAnim* a) {
        const int type = a->getAnimType();
        if (type == 9 || type == 7 || type == 1)
            if (ShaderSprite* sprite = shaderNodeOf(a)) sprite->setHSL(enable, h, s, l);
        if (type == 12)
            if (auto* effect = dynamic_cast<Eff3D::Effect3D*>(a->getNode())) effect->setHSL(enable, h, s, l);
    });
}

void CAnimSet::setHSL(bool enable, int h, int s, int l) {
    for (COneAnim* anim : m_Anims) setHSLOfAnim(anim, enable, h, s, l);
}

void CAnimSet::setSimplePalOfAnim(COneAnim* anim, bool enable, const std::array<float, 9>& values) {
    eachSubAnim(anim, true, [&](COneAnim* a) {
        if (a->getAnimType() == 9 || a->getAnimType() == 1)
            if (ShaderSprite* sprite = shaderNodeOf(a)) sprite->setSimplePal(enable, values);
        if (a->getAnimType() == 12)
            if (auto* effect = dynamic_cast<Eff3D::Effect3D*>(a->getNode())) {
                // The effect receives a local array, so the caller's values can't be altered and
                // stay the same for the next block.
                float t[9];
                std::copy(values.begin(), values.end(), t);
                effect->setPalProject(enable, t);
            }
    });
}

void CAnimSet::setSimplePal(bool enable, const std::array<float, 9>& values) {
    for (COneAnim* anim : m_Anims) setSimplePalOfAnim(anim, enable, values);
}

// Only the set's own blocks are changed, not their children, and other types keep their order.
void CAnimSet::setSpritesGlobalZ(float z) {
    for (COneAnim* anim : m_Anims) {
        const int type = anim->getAnimType();
        if ((type == 5 || type == 1 || type == 4) && anim->getNode()) anim->getNode()->setGlobalZOrder(z);
    }
}

void CAnimSet::setParticlesGlobalZ(float z) {
    for (COneAnim* anim : m_Anims)
        if (isParticleAnimType(anim->getAnimType()) && anim->getNode()) anim->getNode()->setGlobalZOrder(z);
}

// ---- time ----

void CAnimSet::stepAnim(float dt) {
    for (COneAnim* anim : m_Anims) anim->advance(dt);
}

void CAnimSet::updateAnim(float t) {
    for (COneAnim* anim : m_Anims) anim->updateRunning(t);
}

// The set lasts as long as its longest block: 1.5, 2.0 and 0.8 give 2.0. Without blocks the result
// is 0.
float CAnimSet::getAnimDuration() const {
    float longest = 0;
    for (const COneAnim* anim : m_Anims) longest = std::max(longest, anim->getDuration());
    return longest;
}

void CAnimSet::setSpineMix(const std::string& from, const std::string& to, float duration) {
    for (COneAnim* anim : m_Anims)
        if (spine::SpineAnimation* spine = anim->spineNode()) spine->setMix(from, to, duration);
}

// Switching on only tells the spine nodes. Switching off also restarts the current state on the
// blocks, with its last loop flag; the blocks are called directly, so the queue is left alone.
void CAnimSet::enableSetupToFirstFramePos(bool on) {
    m_SetupToFirstFramePos = on;
    for (COneAnim* anim : m_Anims)
        if (spine::SpineAnimation* spine = anim->spineNode()) spine->setSetupToFirstFramePose(on);
    if (on || m_CurStateName.empty()) return;
    for (COneAnim* anim : m_Anims) anim->playState(m_CurStateName, m_CurLoop, m_Speed, false);
}

// Follows the rule of Python's garbage collector that a nonzero visit result stops the walk and is
// returned. A callback field added to the set belongs both here and in dropCallbacks, or cycles
// through it can't be found and broken.
int CAnimSet::traverseCallbacks(visitproc visit, void* arg) const {
    if (int r = m_ActionEndCb.traverse(visit, arg)) return r;
    return m_KeyFrameCb.traverse(visit, arg);
}

void CAnimSet::dropCallbacks() {
    m_ActionEndCb.clear();
    m_KeyFrameCb.clear();
}

}  // namespace engine::extension
