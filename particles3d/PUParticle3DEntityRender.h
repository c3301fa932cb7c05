#pragma once
// What the billboard, box and sphere renderers share: the texture, the buffers made once for the
// system's quota, the vertices and indices built each frame and their hand-off to the entity
// twin (vertex and index uploads, then the draw record), skipped when the camera cannot see the
// particles. Game thread.
#include <string>
#include <vector>

#include "engine/kit/AABB.h"
#include "particles3d/PURender.h"
#include "particles3d/PUParticle3DGeometry.h"
#include "particles3d/Particle3DRecords.h"

namespace engine {

class Texture2D;

class PUParticle3DEntityRender : public PURender {
public:
    ~PUParticle3DEntityRender() override;

    // Loads the named texture (an empty name keeps the one there is) and makes a new twin.
    bool initRender(const std::string& textureFile);
    bool initProxy() override;
    bool prepareBuffers(ParticleSystem3D* system) override;
    // A new twin, with its buffers made again at the next render.
    void reset() override;
    void setColor(const Vec4& color) override;
    void setHSL(bool enabled, std::int16_t hue, std::int16_t saturation, std::int16_t lightness) override;

    Texture2D* getTexture() const { return texture_; }
    const std::string& getTextureFile() const { return textureFile_; }
    const std::vector<Particle3DVertex>& getVertices() const { return vertices_; }
    const PUParticle3DIndices& getIndices() const { return indices_; }

protected:
    // The frame's view: the visiting camera's axes, the system's premultiply flag.
    PUParticle3DView viewFor(const Mat4& transform, ParticleSystem3D* system) const;
    // Buffers of vertexCount vertices and indexCount indices, each made when not made yet.
    bool makeBuffers(std::uint64_t vertexCount, std::uint64_t indexCount, std::uint8_t vertexFlag);
    void submitDraw(const Mat4& transform, ParticleSystem3D* system, std::uint32_t vertexCount,
                    std::uint32_t indexCount, const AABB& bounds);
    // The create step of every kind: a renderer with its texture and twin, autoreleased, or null.
    template <class Kind>
    static Kind* createRender(const std::string& textureFile);
    // Copies the file name into a clone of this kind, made with the same texture.
    template <class Kind>
    Kind* cloneKind();

    Texture2D* texture_ = nullptr;  // one LRU reference
    bool vertexBufferCreated_ = false, indexBufferCreated_ = false;
    std::vector<Particle3DVertex> vertices_;
    PUParticle3DIndices indices_;
    std::string textureFile_;
};

template <class Kind>
Kind* PUParticle3DEntityRender::createRender(const std::string& textureFile) {
    auto* render = new Kind();
    if (!render->initRender(textureFile)) {
        render->release();
        return nullptr;
    }
    render->textureFile_ = textureFile;
    render->autorelease();
    return render;
}

template <class Kind>
Kind* PUParticle3DEntityRender::cloneKind() {
    Kind* copy = Kind::create(textureFile_);
    if (!copy) return nullptr;
    copyAttributesTo(copy);
    copy->setRenderType(renderType_);
    return copy;
}

}  // namespace engine
