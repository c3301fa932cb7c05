#pragma once
// Parsed model files by the path their caller gave, so that later sprites of a file share its
// vertex datas and read nothing again. The first entry of a key stays until a reload, a full
// clear or the director's end; entries iterate in the order they were stored. Game thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/3d/Bundle3DData.h"
#include "engine/kit/AABB.h"

namespace engine {

class MeshVertexData;

class Sprite3DCache {
public:
    struct Sprite3DData {
        Sprite3DData() = default;
        Sprite3DData(const Sprite3DData&) = delete;
        Sprite3DData& operator=(const Sprite3DData&) = delete;
        ~Sprite3DData();
        // Retains the vertex data.
        void addVertexData(MeshVertexData* data);

        std::vector<MeshVertexData*> meshVertexDatas;  // one reference each
        std::unique_ptr<NodeDatas> nodeDatas;
        std::unique_ptr<MaterialDatas> materialDatas;
        AABB fileAABB;
        bool isSkin = false;
        std::uint8_t skinId = 0;  // the id the skin entry was first built under
        bool hasFileAABB = false;
    };

    static Sprite3DCache* getInstance();

    // Called once, on the game thread, with whether the model is cached.
    using AddFileCallback = std::function<void(bool cached)>;
    // Makes sure the model of the key (a path as the caller gives it) is cached: a cached key
    // calls back inside the call, any other is read on worker 0 and called back later.
    void addFileToCacheAsync(const std::string& key, AddFileCallback callback);
    // An entry of one vertex data per mesh record, taking the node and material records; stored
    // as addSpriteData stores.
    bool addFileRecords(const std::string& key, std::unique_ptr<NodeDatas> nodes,
                        std::unique_ptr<MaterialDatas> materials, const MeshDatas& meshes);

    Sprite3DData* getSpriteData(const std::string& key) const;
    // False when the key is present: the entry is then destroyed, the stored one stays.
    bool addSpriteData(const std::string& key, std::unique_ptr<Sprite3DData> entry);
    void removeSpriteData(const std::string& key);
    void removeAllSpriteData();
    // In the order they were stored.
    const std::vector<std::string>& keys() const { return keys_; }

private:
    std::unordered_map<std::string, std::unique_ptr<Sprite3DData>> entries_;
    std::vector<std::string> keys_;
};

}  // namespace engine
