#pragma once
// Chains of points drawn as ribbons turned towards the camera. Each chain is a ring of slots in
// one element list: new elements enter at the head, which moves backwards through the ring, the
// tail is the oldest, and a full ring drops its oldest element. Vertices are rebuilt only when
// an element or a vertex setting changed and indices only when the chain structure did; both
// reach the render-thread twin by records, and each render writes one draw record.
// Game thread.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/kit/AABB.h"
#include "engine/kit/Math.h"
#include "engine/renderer/RenderState.h"
#include "particles3d/PUParticle3DGeometry.h"
#include "particles3d/Particle3DRecords.h"

namespace engine {

class PUBillboardChainProxy;
class Texture2D;

class PUBillboardChain {
public:
    struct Element {
        Vec3 position;
        float width = 0;
        float texCoord = 0;  // along the chain
        Vec4 colour;
        Quaternion orientation;  // kept with the element, not drawn
    };
    static_assert(sizeof(Element) == 52);

    struct ChainSegment {
        std::uint32_t start = 0;  // the chain's first slot in the element list
        std::uint32_t head = kEmpty, tail = kEmpty;
    };
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFF;

    // The texture is loaded now when named; the twin is made and its set-up posted.
    explicit PUBillboardChain(const std::string& textureFile = "", std::uint32_t numberOfChains = 1);
    PUBillboardChain(const PUBillboardChain&) = delete;
    PUBillboardChain& operator=(const PUBillboardChain&) = delete;
    virtual ~PUBillboardChain();

    virtual void setMaxChainElements(std::uint32_t count);
    virtual std::uint32_t getMaxChainElements() const { return maxElementsPerChain_; }
    virtual void setNumberOfChains(std::uint32_t count);
    virtual std::uint32_t getNumberOfChains() const { return chainCount_; }
    virtual void setUseTextureCoords(bool use);
    virtual bool getUseTextureCoords() const { return useTexCoords_; }
    // 0: the element's coordinate is u, 1: it is v.
    virtual void setTextureCoordDirection(int direction);
    virtual int getTextureCoordDirection() const { return texCoordDirection_; }
    // The coordinate across the chain at its two sides.
    virtual void setOtherTextureCoordRange(float start, float end);
    virtual const float* getOtherTextureCoordRange() const { return otherTexCoordRange_; }
    virtual void setUseVertexColours(bool use);
    virtual bool getUseVertexColours() const { return useVertexColour_; }
    virtual void setDynamic(bool dynamic);
    virtual bool getDynamic() const { return dynamic_; }

    virtual void addChainElement(std::uint32_t chain, const Element& element);
    // Drops the oldest element.
    virtual void removeChainElement(std::uint32_t chain);
    // Index 0 is the newest element.
    virtual void updateChainElement(std::uint32_t chain, std::uint32_t index, const Element& element);
    virtual const Element& getChainElement(std::uint32_t chain, std::uint32_t index) const;
    virtual std::uint32_t getNumChainElements(std::uint32_t chain) const;
    virtual void clearChain(std::uint32_t chain);
    virtual void clearAllChains();

    virtual void setDrawOrderKey(std::uint32_t key) { depthKey_ = key; }
    virtual void setGlobalZOrder(float z) { globalZOrder_ = z; }
    virtual void setCheckAABBVisible(bool check) { checkAABBVisible_ = check; }
    virtual void enableRenderFlag(std::uint8_t bits) { renderFlags_ |= bits; }
    virtual void disableRenderFlag(std::uint8_t bits) { renderFlags_ &= std::uint8_t(~bits); }

    bool initProxy();
    void setDepthTest(bool on);
    void setDepthWrite(bool on);
    // Draws with the owning system's blend function, premultiplying element colours when it asks.
    void render(const Mat4& transform, const BlendFunc& blend, bool premultiplyColours, bool drawLate);

    PUBillboardChainProxy* getProxy() const { return proxy_; }
    Texture2D* getTexture() const { return texture_; }
    const std::vector<Particle3DVertex>& getVertices() const { return vertices_; }
    const PUParticle3DIndices& getIndices() const { return indices_; }
    // The indices the last rebuild wrote; the draw uses these alone.
    std::uint32_t getIndexCount() const { return indexCount_; }
    const ChainSegment& getSegment(std::uint32_t chain) const { return segments_[chain]; }

protected:
    virtual void setupChainContainers();
    virtual void setupVertexDeclaration() {}
    virtual void setupBuffers();
    virtual void updateVertexBuffer(const Mat4& camera, AABB& bounds, bool premultiply);
    virtual void updateIndexBuffer();
    void markStructureChanged();

    std::uint32_t maxElementsPerChain_ = 20;
    std::uint32_t chainCount_ = 1;
    bool useTexCoords_ = true;
    bool useVertexColour_ = true;
    bool dynamic_ = true;
    bool buffersNeedRecreating_ = true;
    bool indexContentDirty_ = true;
    bool vertexContentDirty_ = true;
    int texCoordDirection_ = 0;
    float otherTexCoordRange_[2] = {0, 1};
    std::vector<Element> chainElementList_;
    std::vector<ChainSegment> segments_;
    Texture2D* texture_ = nullptr;  // one LRU reference
    bool vertexBufferCreated_ = false, indexBufferCreated_ = false;
    std::vector<Particle3DVertex> vertices_;
    PUParticle3DIndices indices_;
    std::uint32_t indexCount_ = 0;
    std::string textureFile_;
    std::uint32_t depthKey_ = 0;
    float globalZOrder_ = 0;
    std::uint8_t renderFlags_ = 0;
    bool checkAABBVisible_ = false;
    AABB bounds_;  // from the last vertex rebuild
    PUBillboardChainProxy* proxy_ = nullptr;
};

}  // namespace engine
