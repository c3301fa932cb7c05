#pragma once
// Captured bone world matrices shared by key: for each named bone one matrix per captured
// frame (null where the skeleton lacked the bone). Game thread.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/kit/Math.h"

namespace engine {

class BonesMatsData : public SimpleRef {
public:
    // One entry per name, with no frames yet.
    explicit BonesMatsData(const std::vector<std::string>& boneNames);

    using Frames = std::vector<std::unique_ptr<Mat4>>;
    std::map<std::string, Frames> bones;
    bool captured = false;
    int frameCount = 0;
};

class BonesMatsDataCache : public Ref {
public:
    ~BonesMatsDataCache() override;

    BonesMatsData* getBonesMatsData(const std::string& key) const;
    // Retains the data; an entry already under the key is released and replaced.
    void addBonesMatsData(const std::string& key, BonesMatsData* data);
    // Releases every entry the cache alone holds.
    void removeUnused();
    std::size_t size() const { return entries_.size(); }

private:
    std::map<std::string, BonesMatsData*> entries_;
};

}  // namespace engine
