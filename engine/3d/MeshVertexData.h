#pragma once
// A model's mesh as drawable data. Game side: MeshVertexData (the kept vertex copy, blend
// shapes) and one MeshIndexData per sub-mesh (id and box). Render side: MeshVertexDataProxy
// (vertex buffer, attributes) and one MeshIndexDataProxy per sub-mesh (index buffer, count and
// byte offset). Game-thread buffers reach GL through records 46 to 49; consecutive sub-meshes
// share one 16-bit index buffer of at most 65535 indices.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/3d/Bundle3DData.h"
#include "engine/base/Ref.h"

namespace engine {

class IndexBuffer;
class MeshVertexData;
class MeshVertexDataProxy;
class VertexBuffer;
class ZQCommandBuffer;

constexpr int kNoBlendShapeVertex = 0xFFFF;

class MeshIndexData : public Ref {
public:
    static MeshIndexData* create(const std::string& id, MeshVertexData* vertexData, const AABB& aabb);

    const std::string& getId() const { return id_; }
    const AABB& getAABB() const { return aabb_; }
    MeshVertexData* getMeshVertexData() const { return vertexData_; }

private:
    std::string id_;
    MeshVertexData* vertexData_ = nullptr;  // not retained
    AABB aabb_;
};

class MeshVertexData : public Ref {
public:
    // Null (and an error line) when the twin cannot be built or the blend shapes name vertices
    // the mesh does not have. Records go to the director's command buffer unless one is given.
    static MeshVertexData* create(const MeshData& meshData);
    static MeshVertexData* create(const MeshData& meshData, ZQCommandBuffer& buffer);

    MeshIndexData* getMeshIndexDataById(const std::string& id) const;
    // Replaces vertices, attributes and sub-meshes on both sides (the twin's by a render task).
    void editMeshData(const MeshData& meshData);
    void editMeshData(const MeshData& meshData, ZQCommandBuffer& buffer);
    // Uploads the kept vertices with each weighted shape's offset added to the mapped positions.
    void applyBlendShapes(const std::map<int, float>& weights);
    void applyBlendShapes(const std::map<int, float>& weights, ZQCommandBuffer& buffer);

    MeshVertexDataProxy* getProxy() const { return proxy_; }
    int getMeshIndexDataCount() const { return static_cast<int>(indexData_.size()); }
    MeshIndexData* getMeshIndexDataByIndex(int index) const { return indexData_[static_cast<std::size_t>(index)]; }
    bool hasNormal() const { return hasNormal_; }
    bool hasShadowCopy() const { return shadowCopy_; }
    const std::vector<float>& getKeptVertices() const { return keptVertices_; }

    void onRelease() override;
    ~MeshVertexData() override;

private:
    bool init(const MeshData& meshData, bool keepCopy);
    void clearIndexData();

    MeshVertexDataProxy* proxy_ = nullptr;
    // The buffer the game side last handed to the twin, read for the size of blend uploads.
    VertexBuffer* lastVertexBuffer_ = nullptr;
    std::vector<MeshIndexData*> indexData_;
    std::map<int, std::vector<float>> blendShapes_;
    std::vector<int> blendShapeVertices_;
    std::vector<float> keptVertices_;
    bool hasNormal_ = false;
    bool shadowCopy_ = false;
};

class MeshIndexDataProxy : public RefProxy {
public:
    static constexpr unsigned kPrimitiveTriangles = 4;

    // Render thread: autoreleased; retains the buffer; all its indices from offset 0.
    static MeshIndexDataProxy* create(const std::string& id, MeshVertexDataProxy* vertexData, IndexBuffer* buffer);
    // Retains the buffer.
    MeshIndexDataProxy(const std::string& id, MeshVertexDataProxy* vertexData, IndexBuffer* buffer, int indexCount,
                       int byteOffset);
    ~MeshIndexDataProxy() override;

    const std::string& getId() const { return id_; }
    IndexBuffer* getIndexBuffer() const { return indexBuffer_; }
    VertexBuffer* getVertexBuffer() const;
    MeshVertexDataProxy* getMeshVertexData() const { return vertexData_; }
    unsigned getPrimitiveType() const { return kPrimitiveTriangles; }
    int getIndexCount() const { return indexCount_; }
    int getByteOffset() const { return byteOffset_; }

private:
    std::string id_;
    IndexBuffer* indexBuffer_;
    MeshVertexDataProxy* vertexData_;  // not retained
    int indexCount_;
    int byteOffset_;
};

// What a twin holds; built whole on the game thread for a new twin or an edit.
struct MeshVertexContent {
    VertexBuffer* vertexBuffer = nullptr;
    std::vector<MeshVertexAttrib> attribs;
    std::vector<MeshIndexDataProxy*> indexData;
};

class MeshVertexDataProxy : public RefProxy {
public:
    // The indices one index buffer holds: a sub-mesh with more is not built.
    static constexpr int kMaxIndicesPerBuffer = 65535;

    MeshVertexDataProxy() = default;
    ~MeshVertexDataProxy() override;

    // Game thread: buffers written through records into the buffer.
    bool init(const MeshData& meshData, ZQCommandBuffer& buffer);
    // Render thread: buffers made and filled by direct GL calls, one index buffer per sub-mesh.
    bool initOnRenderThread(const MeshData& meshData);
    // Render thread: drops the current content for the new one.
    void replaceContent(MeshVertexContent content);

    MeshIndexDataProxy* getMeshIndexDataProxyById(const std::string& id) const;
    bool hasVertexAttrib(int attribIndex) const;
    VertexBuffer* getVertexBuffer() const { return content_.vertexBuffer; }
    int getMeshIndexDataCount() const { return static_cast<int>(content_.indexData.size()); }
    MeshIndexDataProxy* getMeshIndexDataByIndex(int index) const {
        return content_.indexData[static_cast<std::size_t>(index)];
    }
    int getVertexAttribCount() const { return static_cast<int>(content_.attribs.size()); }
    const MeshVertexAttrib& getVertexAttrib(int index) const { return content_.attribs[static_cast<std::size_t>(index)]; }

private:
    MeshVertexContent content_;
};

// Builds a twin's content on the game thread for meshData, writing records 46 to 49 into the
// buffer; false when the vertex buffer or an index buffer cannot be made (what was built stays in
// content, for the caller to release). A group of sub-meshes without indices fails with errorLine.
bool buildMeshVertexContent(const MeshData& meshData, MeshVertexDataProxy* owner, ZQCommandBuffer& buffer,
                            MeshVertexContent& content, const char* errorLine);
void releaseMeshVertexContent(MeshVertexContent& content);

// Writes record 47 for count vertices from first; the payload (count x the buffer's vertex size
// bytes, zero padded) is answered for the caller to fill, or null when the buffer has no room.
std::uint8_t* writeVertexBufferUpdate(ZQCommandBuffer& buffer, VertexBuffer* vertexBuffer, int count, int first,
                                      unsigned usage, std::uint8_t flag);

// Render-thread handlers of ids 46 to 49.
std::uint32_t RCMD_MeshVertexBufferInit_impl(const std::uint8_t* record);
std::uint32_t RCMD_MeshVertexBufferUpdate_impl(const std::uint8_t* record);
std::uint32_t RCMD_MeshIndexBufferInit_impl(const std::uint8_t* record);
std::uint32_t RCMD_MeshIndexBufferUpdate_impl(const std::uint8_t* record);

}  // namespace engine
