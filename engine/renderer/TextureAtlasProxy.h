#pragma once
// The atlas's render-thread twin: its own copy of the quads and indices, and (with buffers)
// the GL vertex buffer, index buffer and vertex array object it draws from. Render thread only.
#include <cstdint>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/renderer/GLHeaders.h"
#include "engine/renderer/QuadCommand.h"

namespace engine {

class TextureAtlas;
class Texture2DProxy;

class TextureAtlasProxy : public RefProxy {
public:
    ~TextureAtlasProxy() override;

    // Takes the arrays; fails when one is missing while the capacity is at least 1.
    bool init(std::vector<V3F_C4B_T2F_Quad> quads, std::vector<std::uint16_t> indices, int capacity);
    void setTexture(Texture2DProxy* texture);
    void setUseBuffers(bool use) { useBuffers_ = use; }
    void mapBuffers(std::vector<V3F_C4B_T2F_Quad> quads, std::vector<std::uint16_t> indices, int capacity);
    void updateQuads(const std::uint8_t* quads, int count);
    void drawNumberOfQuads(int count, int first);
    void drawQuads() { drawNumberOfQuads(quadsToDraw_, 0); }
    void setQuadsToDraw(int count) { quadsToDraw_ = count; }

    Texture2DProxy* getTexture() const { return texture_; }
    V3F_C4B_T2F_Quad* getQuads() { return quads_.data(); }
    int getCapacity() const { return capacity_; }
    bool usesBuffers() const { return useBuffers_; }

    // Cleared on the render thread when the atlas lets the twin go.
    TextureAtlas* owner = nullptr;

private:
    void setupVBOandVAO();
    void uploadBuffers();
    void deleteBuffers();

    Texture2DProxy* texture_ = nullptr;
    int quadsToDraw_ = 0;
    std::vector<V3F_C4B_T2F_Quad> quads_;
    std::vector<std::uint16_t> indices_;
    int capacity_ = 0;
    GLuint vao_ = 0;
    GLuint buffers_[2] = {0, 0};
    bool useBuffers_ = true;
};

// Render thread: the handler of record 19.
std::uint32_t RCMD_TextureAtlasQuads_impl(const std::uint8_t* record);
// Installs it once.
void ensureTextureAtlasCommandHandler();

}  // namespace engine
