#pragma once
// What a material send needs of the mesh it is drawn on: the mesh's own textures by usage (for
// passes that use the model's textures) and its render twin's holder chain. The mesh implements
// it; game thread.
#include <cstdint>

namespace engine {

class MaterialHolderChain;
class Texture2D;

class MaterialReceiver {
public:
    static constexpr int kUsageDiffuse = 2;
    static constexpr int kUsageNormal = 7;

    virtual ~MaterialReceiver() = default;
    virtual Texture2D* getTexture(int usage) const = 0;
    // Render-thread object: only handed to the send's render tasks.
    virtual MaterialHolderChain* getHolderChain() const = 0;
};

// What the mesh remembers of its last send of a chain.
struct MaterialSendRecord {
    std::uint8_t changeCount = 0;
    std::uint8_t uniformsVersion = 0;
    bool sent = false;
    // The materials' change count when the chain was last looked at.
    std::uint64_t chainEpoch = 0;
};

}  // namespace engine
