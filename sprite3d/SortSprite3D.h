#pragma once
// A 3D sprite whose triangles can be put back to front for a camera, as blended drawing needs.
// Its model keeps CPU copies of its vertex and index buffers; each sort request carries the
// sprite's and the camera's matrices of that moment to the render thread, which rewrites the
// chosen meshes' index buffers. Sprites of one cached model share those buffers, and so the order.
#include <string>

#include "sprite3d/Sprite3D.h"

namespace engine {

class Camera;
class MeshProxy;

class SortSprite3D : public Sprite3D {
public:
    // Null when the model does not load. The content size is the bounding box's size.
    static SortSprite3D* create(const std::string& path);
    static SortSprite3D* create();

    // Always synchronous. A cached model whose buffers keep no CPU copies is read again, and
    // its cache entry then holds the copied vertex datas.
    bool initWithFile(const std::string& path);
    // Every mesh of the sprite tree (attachments aside) named meshName, all for an empty name.
    void sortTrianglesByCamera(const std::string& meshName, Camera* camera);
    // Render thread. Buffers without CPU copies are left alone; ranges that are not whole
    // triangles of the vertices are skipped with an error line.
    static void sortMeshTriangles(MeshProxy* twin, const Mat4& model, const Mat4& view);

private:
    bool reloadCachedModel(const std::string& path, const std::string& fullPath);
    bool loadModelFile(const std::string& path, const std::string& fullPath);
};

}  // namespace engine
