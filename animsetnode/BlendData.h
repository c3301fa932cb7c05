#pragma once
// The blend settings of an animation block: an equation (0 leaves the node's alone) and a pair
// of GL factors ((0, 0) leaves the node's blend function alone).
#include <cstdint>

namespace engine {
class Node;
}

namespace engine::extension {

class BlendData {
public:
    virtual ~BlendData() = default;
    // 1 additive (770, 1), 2 (1, 1), 3 (768, 771); anything else (0, 0).
    void setMode(int mode);
    bool hasFactors() const { return src != 0 || des != 0; }

    std::uint8_t equation = 0;
    std::uint32_t src = 0;
    std::uint32_t des = 0;
};

// The equation and the factors that are set, onto a sprite node (other nodes take nothing).
void applyBlendData(Node* node, const BlendData& blend);

}  // namespace engine::extension
