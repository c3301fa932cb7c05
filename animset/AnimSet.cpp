/*
 * Loads an animation set from its text into a node. initWithFile clears the previous contents,
 * takes the text from the cache or the disk, reads the header line by line and hands the rest to
 * the installed block parser until that returns null. One position runs through these steps, so
 * they must follow the order of the lines in the file. The parser is shared by all sets and has to
 * be installed before a load for animations to appear.
 */
#include "animset/AnimSet.h"

#include <cstdlib>
#include <cstring>

#include "animset/AnimFileCache.h"
#include "animset/AnimSetText.h"
#include "engine/base/Log.h"
#include "files/FileUtils.h"

namespace engine::extension {

namespace {

// Built at first use, so a parser can be installed even while other static objects are still being
// constructed.
AnimBlockParser& blockParser() {
    static AnimBlockParser parser;
    return parser;
}

// A missing piece reads as 0 here and in realAt, so short lines need no length check by the
// caller.
int intAt(const std::vector<std::string>& parts, std::size_t i) { return i < parts.size() ? std::atoi(parts[i].c_str()) : 0; }
float realAt(const std::vector<std::string>& parts, std::size_t i) {
    return i < parts.size() ? static_cast<float>(std::atof(parts[i].c_str())) : 0.0f;
}

// The file's text through the cache; it ends at its first zero byte.
std::string readSetText(const std::string& path) {
    AnimFileCache& cache = AnimFileCache::instance();
    if (cache.capacity() != 0)
        if (const std::string* cached = cache.find(path)) return *cached;
    FileUtils* files = FileUtils::getInstance();
    std::string text = files ? files->getStringFromFile(path) : std::string();
    text.resize(std::strlen(text.c_str()));
    // An empty result is not cached, so a file that could not be read is tried again at the next
    // load.
    if (!text.empty()) cache.insert(path, text);
    return text;
}

}  // namespace

void setAnimBlockParser(AnimBlockParser parser) { blockParser() = std::move(parser); }

CAnimSet* CAnimSet::create() { return createNode<CAnimSet>(); }

CAnimSet::~CAnimSet() {
    for (Ref* anim : m_Anims) anim->release();
}

// m_LoadPlistFilter is kept on purpose of use: set before a load, it still reaches the block
// parser.
void CAnimSet::reset() {
    m_AnimName.clear();
    m_ValuableRect = Rect();
    m_KeyPoint = Vec2();
    m_RowCol = Vec2();
    m_HasContainer = false;
    m_ContainerSize = Size();
    m_AllStateNames.clear();
    m_Path.clear();
    for (Ref* anim : m_Anims) anim->release();
    m_Anims.clear();
    if (m_Container) {
        removeChild(m_Container, true);
        m_Container = nullptr;
    }
}

// The old contents are gone even when the load fails. m_Path has to be set before parseAnimations,
// which passes it to the parser.
bool CAnimSet::initWithFile(const std::string& path, std::uint32_t flags) {
    reset();
    const std::string text = readSetText(path);
    if (text.empty()) {
        logError("CAnimSet: Can not find the file: %s", path.c_str());
        return false;
    }
    std::size_t position = 0;
    if (!parseHeader(text, position, path)) return false;
    m_Path = path;
    setName(path);
    parseAnimations(text, position, flags);
    return true;
}

bool CAnimSet::parseHeader(const std::string& text, std::size_t& position, const std::string& path) {
    std::string line, key, value;
    const bool read = readLine(text, position, line, key, value);
    // Both limits are included. "0.3.1" passes, since 3 lies between 2 and 4; "0.4.1" is refused
    // because its extra piece ranks it above "0.4", and "0.10" because 10 is above 4.
    if (!read || key != "Version" || compareVersion(value, kMinVersion) < 0 || compareVersion(value, kMyVersion) > 0) {
        log("CAnimSet: %s illegal Version: %s (MIN_VERSION: %s MY_VERSION: %s)", path.c_str(),
            read ? value.c_str() : "", kMinVersion, kMyVersion);
        return false;
    }
    std::vector<std::string> parts;
    // Lines 2 to 4 are required; a missing one reads as zeros.
    auto requiredValue = [&] {
        // readLine leaves value alone when it reads nothing; without the clear, a missing line
        // would repeat the values of the line before.
        value.clear();
        readLine(text, position, line, key, value);
        splitString(value, ' ', parts);
        return value;
    };
    m_AnimName = requiredValue();
    // Called for its side effect: it refills parts, which the next lines read.
    requiredValue();
    m_ValuableRect = Rect(realAt(parts, 0), realAt(parts, 1), realAt(parts, 2), realAt(parts, 3));
    m_KeyPoint = Vec2(realAt(parts, 4), realAt(parts, 5));
    requiredValue();
    m_RowCol = Vec2(static_cast<float>(intAt(parts, 0)), static_cast<float>(intAt(parts, 1)));

    // The remaining header lines are optional. An empty line ends the header successfully, with
    // the position already at the first block.
    if (!readLine(text, position, line, key, value)) return true;
    splitString(value, ' ', parts);
    m_HasContainer = intAt(parts, 0) != 0;
    m_ContainerSize = Size(static_cast<float>(intAt(parts, 1)), static_cast<float>(intAt(parts, 2)));
    // "1 200 100" adds a 200 by 100 child; "0 200 100" stores the size but creates no node.
    if (m_HasContainer) {
        m_Container = Node::create();
        m_Container->setContentSize(m_ContainerSize);
        addChild(m_Container);
    }

    if (!readLine(text, position, line, key, value)) return true;
    if (!value.empty()) {
        splitString(value, ' ', parts);
        m_AllStateNames.insert(m_AllStateNames.end(), parts.begin(), parts.end());
    }

    bool more = readLine(text, position, line, key, value);
    while (more) more = parseRootKey(text, position, line, key, value);
    return true;
}

// The number of pieces picks the form: "RootPos 10 20" sets a 2D position, "RootPos 10 20 5" a 3D
// one. Positions and rotations are read as integers, so "45.5" turns the node by 45, while scale,
// size and anchor keep their fractions.
bool CAnimSet::parseRootKey(const std::string& text, std::size_t& position, std::string& line, std::string& key,
                            std::string& value) {
    std::vector<std::string> parts;
    splitString(value, ' ', parts);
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

void CAnimSet::parseAnimations(const std::string& text, std::size_t& position, std::uint32_t flags) {
    const AnimBlockParser& parser = blockParser();
    if (!parser) return;
    while (Ref* anim = parser(text, position, 0, flags, m_Path, m_LoadPlistFilter)) {
        // The set holds its own reference to each animation; reset and the destructor give it
        // back.
        anim->retain();
        m_Anims.push_back(anim);
    }
}

}  // namespace engine::extension
