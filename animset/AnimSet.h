#pragma once
// An animation set read from its line-based text file: the header (version, name, rectangle
// and key point, rows and columns, the optional container and state-name lines, root lines)
// up to its empty line, then the animation blocks, each handed to the block parser.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/2d/Node.h"

namespace engine::extension {

// Reads one top-level block at the position and advances it; null when no block begins there.
// Installed by the animation layer; without one a set reads no animations.
using AnimBlockParser = std::function<Ref*(const std::string& text, std::size_t& position, int depth,
                                           std::uint32_t flags, const std::string& path, const std::string& filter)>;
void setAnimBlockParser(AnimBlockParser parser);

class CAnimSet : public Node {
public:
    static constexpr const char* kMinVersion = "0.2";
    static constexpr const char* kMyVersion = "0.4";

    static CAnimSet* create();
    ~CAnimSet() override;

    bool initWithFile(const std::string& path, std::uint32_t flags);
    // Applies the root line, then reads the next line into the same strings.
    bool parseRootKey(const std::string& text, std::size_t& position, std::string& line, std::string& key,
                      std::string& value);
    void parseAnimations(const std::string& text, std::size_t& position, std::uint32_t flags);

    std::string m_AnimName;
    Rect m_ValuableRect;
    Vec2 m_KeyPoint;
    Vec2 m_RowCol;
    bool m_HasContainer = false;
    Size m_ContainerSize;
    std::vector<std::string> m_AllStateNames;
    std::string m_Path;
    std::string m_LoadPlistFilter;
    // The separate container (a child) when line 5 asks for one.
    Node* m_Container = nullptr;
    std::vector<Ref*> m_Anims;

private:
    void reset();
    bool parseHeader(const std::string& text, std::size_t& position, const std::string& path);
};

}  // namespace engine::extension
