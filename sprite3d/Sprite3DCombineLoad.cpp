// Combined sprites: model files read (and cached) at once or on worker 0, baked into a few
// meshes per diffuse texture, then dressed with their group's material on the game thread.
#include <map>

#include "engine/3d/Bundle3D.h"
#include "engine/3d/Mesh.h"
#include "engine/3d/MeshVertexData.h"
#include "engine/2d/SpriteFrameCache.h"
#include "engine/base/Configuration.h"
#include "engine/base/Log.h"
#include "engine/image/LoadRecord.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "files/FileUtils.h"
#include "sprite3d/Skeleton3D.h"
#include "sprite3d/Sprite3D.h"
#include "sprite3d/Sprite3DAsyncSupport.h"
#include "sprite3d/Sprite3DCache.h"
#include "sprite3d/Sprite3DCombine.h"

namespace engine {

// One asynchronous request. initWithCombineFilesAsync fills it, combineFilesTask merges on the
// worker, afterAsyncCombine lists the missing images, combineImagesTask decodes them on the worker
// and afterAsyncCombineImages builds the meshes. The stages follow one another, so they share the
// fields without a lock, and the closures share the job through shared_ptr.
struct Sprite3D::CombineJob {
    struct FileRecords {
        MeshDatas meshes;
        NodeDatas nodes;
        MaterialDatas materials;
    };

    CombineJob() = default;
    // A copy's merged meshes would still point at the materials in the source's groups.
    CombineJob(const CombineJob&) = delete;
    CombineJob& operator=(const CombineJob&) = delete;
    ~CombineJob() { async3d::releaseImages(images); }

    AsyncLoadCallback callback;
    bool result = false;
    CombineGroups groups;
    // The parts in groups point into these records; a std::map leaves its entries in place when
    // others are added.
    std::map<std::string, FileRecords> files;  // each file read once
    async3d::DecodedImages images;             // texture file name -> image
    std::vector<CombinedMeshData> merged;
    std::vector<std::string> fullPaths;
    std::vector<Mat4> matrices;
    std::string meshName;
    int pixelFormat = -1;
    bool lowRes = false;
    bool premultiply = true;
};

namespace {

constexpr const char* kSource = "engine/3d/CCSprite3D";

// A group can be without parts, since it is made when a sub-mesh's material is found, before its
// geometry is. The merged meshes keep pointers into groups, which must not grow or go away while
// they are used.
void mergeAll(const CombineGroups& groups, std::vector<CombinedMeshData>& out) {
    for (const CombineGroup& group : groups.all())
        if (!group.parts.empty()) mergeCombineGroup(group, out);
}

void combineFilesTask(Sprite3D::CombineJob& job) {
    for (std::size_t i = 0; i < job.fullPaths.size(); ++i) {
        const std::string& path = job.fullPaths[i];
        // A path listed three times is read once and collected three times, each under its own
        // matrix.
        const auto [found, added] = job.files.try_emplace(path);
        Sprite3D::CombineJob::FileRecords& records = found->second;
        // One unreadable file ends the whole job: nothing is merged, and afterAsyncCombine reports
        // the list of paths.
        if (added && !Sprite3D::loadFromFile(path, records.nodes, records.meshes, records.materials)) {
            logErrorDebug("initFromCombineFiles load: %s failed!", path.c_str());
            job.result = false;
            return;
        }
        collectCombineFile(records.meshes, records.nodes, records.materials, job.matrices[i], job.groups);
    }
    // Merging waits for the last file, so parts from different files with the same texture name
    // can share a batch.
    mergeAll(job.groups, job.merged);
    // Nothing resolved is no combined sprite.
    job.result = !job.fullPaths.empty();
}

void combineImagesTask(Sprite3D::CombineJob& job) {
    for (auto& [name, image] : job.images)
        image = async3d::decodeImage(name, job.lowRes, job.premultiply, async3d::DecodeReport::kQuiet);
}

}  // namespace

void Sprite3D::addCombinedMeshes(const std::vector<CombinedMeshData>& merged, const std::string& name,
                                 LoadRecord& record, const char* line) {
    for (const CombinedMeshData& data : merged) {
        Mesh* mesh = addArrayMesh(data.positions, data.normals, data.texCoords, data.indices, data.aabb, name);
        if (!mesh) continue;
        setupMaterialData(mesh, data.material);
        record.append(line + name + "\n");
    }
}

void Sprite3D::getCombineMeshes(const MeshDatas& meshes, const MaterialDatas& materials, const NodeDatas& nodes,
                                const std::vector<Mat4>& matrices, std::vector<Mesh*>& out) {
    if (matrices.empty()) return;
    LoadRecord record("Spr3D::getCombineMeshes:cmbDraw\n");
    CombineGroups groups;
    // Each matrix adds another copy of the same parts, and the copies can share a batch: 100
    // indices under 50 matrices make 5000.
    for (const Mat4& matrix : matrices) collectCombineFile(meshes, nodes, materials, matrix, groups);
    std::vector<CombinedMeshData> merged;
    mergeAll(groups, merged);
    for (const CombinedMeshData& data : merged) {
        Mesh* mesh = makeArrayMesh(data.positions, data.normals, data.texCoords, data.indices, data.aabb, "cmbDraw");
        if (!mesh) continue;
        // This reference belongs to the entry in out: nothing here gives it back.
        mesh->retain();
        out.push_back(mesh);
        addVertexData(mesh->getMeshIndexData()->getMeshVertexData());
        setupMaterialData(mesh, data.material);
    }
}

// The new skeleton is retained because skeleton_ keeps it beyond this call. The old one is
// released first, and a failed create leaves skeleton_ null.
void Sprite3D::replaceWithEmptySkeleton() {
    if (skeleton_) skeleton_->release();
    skeleton_ = Skeleton3D::create({});
    if (skeleton_) skeleton_->retain();
}

bool Sprite3D::initWithCombineFiles(const std::vector<std::string>& files, const std::vector<Mat4>& matrices,
                                    const std::string& meshName) {
    releaseContents();
    LoadRecord record("");
    // Lists of different lengths skip the loop and return false; the asynchronous version pairs up
    // to the shorter list instead.
    bool ok = files.size() == matrices.size();
    CombineGroups groups;
    // The groups' parts read the mesh records when they are merged.
    std::vector<MeshDatas> meshRecords(files.size());
    Sprite3DCache* cache = Sprite3DCache::getInstance();
    for (std::size_t i = 0; ok && i < files.size(); ++i) {
        const std::string& path = files[i];
        const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(path);
        MeshDatas& meshes = meshRecords[i];
        // Nodes and materials come from the cache entry; just the geometry is read again from the
        // file.
        if (const Sprite3DCache::Sprite3DData* entry = cache->getSpriteData(path)) {
            // The cache keeps no mesh records.
            Bundle3D bundle;
            if (!bundle.load(fullPath)) {
                logResError(kSource, "engine::Sprite3D::initWithCombineFiles", "ERROR_RES", path.c_str(), kResLoading,
                            "initFromCombineFiles:load file failed!");
                ok = false;
            } else if (!bundle.loadMeshDatas(meshes)) {
                ok = false;
            } else {
                collectCombineFile(meshes, *entry->nodeDatas, *entry->materialDatas, matrices[i], groups);
            }
        } else {
            auto nodes = std::make_unique<NodeDatas>();
            auto materials = std::make_unique<MaterialDatas>();
            if (loadFromFile(fullPath, *nodes, meshes, *materials)) {
                collectCombineFile(meshes, *nodes, *materials, matrices[i], groups);
                // Comes after collecting, because the moves leave nodes and materials null; the
                // groups hold copies of the materials they need.
                cache->addFileRecords(path, std::move(nodes), std::move(materials), meshes);
            } else {
                logResError(kSource, "engine::Sprite3D::initWithCombineFiles", "ERROR_RES", path.c_str(), kResLoading,
                            "initFromCombineFiles failed!");
                ok = false;
            }
        }
        record.append("spr:initWithCombineFiles:" + path + "\n");
    }
    // Files collected before a failure are dropped: no mesh has been added yet.
    if (!ok) return false;
    std::vector<CombinedMeshData> merged;
    mergeAll(groups, merged);
    addCombinedMeshes(merged, meshName, record, "spr:initWithCombineFiles mesh:");
    replaceWithEmptySkeleton();
    return true;
}

void Sprite3D::initWithCombineFilesAsync(const std::vector<std::string>& files, const std::vector<Mat4>& matrices,
                                         const std::string& meshName, AsyncLoadCallback callback) {
    releaseContents();
    auto job = std::make_shared<CombineJob>();
    job->callback = std::move(callback);
    job->meshName = meshName;
    // Settings are copied into the job here, so the worker tasks need not ask the engine's
    // singletons for them.
    job->pixelFormat = Texture2D::getDefaultAlphaPixelFormat();
    job->lowRes = SpriteFrameCache::getInstance()->isUsingLowRes();
    job->premultiply = Configuration::getInstance()->isImageNeedPremultipliedAlpha();
    for (std::size_t i = 0; i < files.size() && i < matrices.size(); ++i) {
        const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(files[i]);
        // The path and its matrix are left out together, so the two lists stay in step; if no path
        // resolves, combineFilesTask answers false.
        if (fullPath.empty()) {
            logResError(kSource, "engine::Sprite3D::initWithCombineFilesAsync", "ERROR_RES", files[i].c_str(),
                        kResLoading, "Sprite3D::initWithCombineFilesAsync file not found!");
            continue;
        }
        job->fullPaths.push_back(fullPath);
        job->matrices.push_back(matrices[i]);
    }
    // The closures hold a bare this; this reference keeps the sprite alive until
    // finishAsyncCombine releases it.
    retain();
    if (!async3d::runOnLoadWorker([job] { combineFilesTask(*job); }, [this, job] { afterAsyncCombine(job); }))
        refuseAsyncRequest(meshName, job->callback);
}

void Sprite3D::afterAsyncCombine(const std::shared_ptr<CombineJob>& shared) {
    CombineJob& job = *shared;
    if (!job.result) {
        std::string list;
        for (const std::string& path : job.fullPaths) list += path + "; ";
        logResError(kSource, "engine::Sprite3D::afterAsyncCombinePy", "ERROR_RES", "", kResLoading,
                    "combine files load failed, List: %s ", list.c_str());
        finishAsyncCombine(job, false);
        return;
    }
    TextureCache* textures = TextureCache::getInstance();
    // Takes each texture of the merged materials, not just the diffuse one. emplace keeps one
    // entry per file name, so a texture shared by two batches is decoded once. With nothing to
    // decode the worker stage still runs, on an empty map.
    for (const CombinedMeshData& data : job.merged)
        for (const TextureData& texture : data.material->textures)
            if (!textures->getTextureForKey(texture.filename)) job.images.emplace(texture.filename, nullptr);
    if (!async3d::runOnLoadWorker([shared] { combineImagesTask(*shared); },
                                  [this, shared] { afterAsyncCombineImages(*shared); }))
        refuseAsyncRequest(job.meshName, job.callback);
}

void Sprite3D::afterAsyncCombineImages(CombineJob& job) {
    {
        // The enclosing block ends the record's life before the callback runs.
        LoadRecord record("");
        // Textures come first, so that they are made before setupMaterialData dresses the meshes;
        // the decoded images are released before the meshes are built.
        async3d::makeTextures(job.images, job.pixelFormat, false, "async: Spr3D::afterAsyncCombLoadImgPy image:",
                              record);
        async3d::releaseImages(job.images);
        addCombinedMeshes(job.merged, job.meshName, record, "async: Spr3D::afterAsyncCombLoadImgPy mesh:");
        replaceWithEmptySkeleton();
    }
    finishAsyncCombine(job, true);
}

void Sprite3D::finishAsyncCombine(CombineJob& job, bool loaded) {
    // The callback runs while the request's reference still holds the sprite. release() may
    // destroy it, so nothing may use this afterwards.
    if (job.callback) job.callback(loaded);
    // Drops whatever the callback captured, even if a closure keeps the job longer.
    job.callback = nullptr;
    release();
}

}  // namespace engine
