#pragma once
// Keeps the frames of the sheets armature files listed alive while any file uses them. Users
// are counted per sheet: two files listing one sheet share its frames, which leave the
// sprite-frame cache with the last user only.
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {
class SpriteFrame;
}

namespace armature {

class SheetFrameRetainer {
public:
    ~SheetFrameRetainer();
    void retain(const std::string& plistPath);
    void release(const std::string& plistPath);
    int users(const std::string& plistPath) const;

private:
    struct Sheet {
        int users = 0;
        std::vector<engine::SpriteFrame*> frames;
    };
    static void drop(const std::string& plistPath, Sheet& sheet);
    std::unordered_map<std::string, Sheet> sheets_;
};

}  // namespace armature
