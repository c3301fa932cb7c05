#pragma once
// A 3D sprite whose face is dressed with a photograph: the model's measure file says, for every
// vertex of the face mesh, between which of 68 landmarks of the photograph its texture
// coordinate lies. A synchronous load maps the face and puts the photograph in place of the face
// material's diffuse texture; updateFaceMesh maps a new photograph onto a loaded sprite, always
// from the file's coordinates. A dressed model never enters the model cache, which would show
// this photograph on every later sprite of the path.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sprite3d/MeasureFile.h"
#include "sprite3d/Sprite3D.h"

namespace engine {

class ReskinnedSprite3D : public Sprite3D {
public:
    // Null when the model does not load. The content size is the bounding box's size.
    static ReskinnedSprite3D* create(const std::string& path);
    static ReskinnedSprite3D* create();
    ~ReskinnedSprite3D() override;

    // False, with the sprite untouched, when the measure file is missing or broken. A cached
    // model is built from the cache and an asynchronous one on the worker, both without the face.
    bool initWithFile(const std::string& path);
    bool initWithFileReskinByFacephoto(const std::string& path, const std::string& photoPath,
                                       const FaceLandmarks& coords);
    // Replaces the face node id and the records only when the file reads and keeps the form.
    bool loadMeasureData(const std::string& path);
    void setFaceTexCoords(const FaceLandmarks& coords) { faceTexCoords_ = coords; }
    // Needs the face record of a synchronous load; otherwise nothing changes.
    void updateFaceMesh(const std::string& photoPath, const FaceLandmarks& coords);

    const std::optional<FaceLandmarks>& getFaceTexCoords() const { return faceTexCoords_; }
    const std::string& getFaceNodeId() const { return faceNodeId_; }
    const std::string& getFacePartId() const { return facePartId_; }
    const std::string& getFacePhotoPath() const { return facePhotoPath_; }
    const std::vector<MeasureRecord>& getMeasureRecords() const { return measureRecords_; }
    // The face mesh's record as the file has it; null until a synchronous load found the face.
    const MeshData* getFaceMeshData() const { return faceMeshData_.get(); }

private:
    enum class Face { kUndressed, kDressed, kMeasureMismatch };
    bool loadModelFile(const std::string& path);
    Face prepareFaceMesh(const NodeDatas& nodes, MeshDatas& meshes, MaterialDatas& materials);

    std::optional<FaceLandmarks> faceTexCoords_;
    std::vector<MeasureRecord> measureRecords_;
    std::string faceNodeId_;
    std::string facePartId_;
    std::string facePhotoPath_;
    std::unique_ptr<MeshData> faceMeshData_;
};

}  // namespace engine
