#pragma once
// An array of textured quads sharing one texture, edited on the game thread and drawn by its
// render-thread twin with one indexed call. The game side never touches GL: it marks itself
// dirty and sends the whole array in record 19 before the owner's draw record. Indexes are
// checked: a call outside the atlas is refused with an error line.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Fence.h"
#include "engine/base/Ref.h"
#include "engine/renderer/QuadCommand.h"

namespace engine {

class Texture2D;
class TextureAtlasProxy;
class ZQCommandBuffer;

class TextureAtlas : public Ref {
public:
    // 16-bit indices address 65,536 vertices: four per quad.
    static constexpr int kMaxCapacity = 16384;

    TextureAtlas() = default;
    ~TextureAtlas() override;

    // Capacities above the index limit are cut to it with a report.
    bool initWithTexture(Texture2D* texture, int capacity, bool useBuffers = true);

    bool updateQuad(const V3F_C4B_T2F_Quad& quad, int index);
    bool insertQuad(const V3F_C4B_T2F_Quad& quad, int index);
    // An insert at the end whose quad the caller writes in place: every field, as the slot
    // holds an old quad. Null, reported as a refused insert, when the atlas is full.
    V3F_C4B_T2F_Quad* appendQuad() {
        if (totalQuads_ >= capacity_) return refuseFull();
        dirty_ = true;
        return &quads_[static_cast<std::size_t>(totalQuads_++)];
    }
    bool removeQuadAtIndex(int index);
    bool removeQuadsAtIndex(int index, int amount);
    void removeAllQuads() { totalQuads_ = 0; }
    bool increaseTotalQuadsWith(int amount);
    void swapQuads(int a, int b);
    // The caller may edit the array: the atlas counts as changed.
    V3F_C4B_T2F_Quad* getQuads() {
        dirty_ = true;
        return quads_.data();
    }
    const V3F_C4B_T2F_Quad* peekQuads() const { return quads_.data(); }
    const std::vector<std::uint16_t>& getIndices() const { return indices_; }
    bool resizeCapacity(int capacity);

    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return texture_; }
    int getTotalQuads() const { return totalQuads_; }
    int getCapacity() const { return capacity_; }
    bool isDirty() const { return dirty_; }
    void setDirty(bool dirty) { dirty_ = dirty; }
    std::string getDescription() const;
    TextureAtlasProxy* getProxy() const { return proxy_; }

    // Record 19 with all capacity quads (in the director's buffer unless given); clears dirty.
    void postQuads();
    void postQuads(ZQCommandBuffer& buffer);
    // The twin's own draw count follows the total, and the quads go when dirty.
    void updateProxy();

    void onRelease() override;
    bool isSafeToDelete() override { return fence_.isPassed(); }

private:
    bool checkIndex(const char* operation, int index, int limit) const;
    V3F_C4B_T2F_Quad* refuseFull() const;
    void fillIndices(int from);

    TextureAtlasProxy* proxy_ = nullptr;
    RenderFence fence_;
    std::vector<std::uint16_t> indices_;
    bool dirty_ = false;
    int totalQuads_ = 0;
    int capacity_ = 0;
    Texture2D* texture_ = nullptr;
    std::vector<V3F_C4B_T2F_Quad> quads_;
};

}  // namespace engine
