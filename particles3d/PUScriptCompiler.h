#pragma once
// Compiles particle and material script files into trees, keeping each file's tree until the
// cache is purged, so that many systems made from one script parse it once. Game thread.
#include <map>
#include <memory>
#include <string>

#include "particles3d/PUScriptNode.h"

namespace engine {

class PUScriptCompiler {
public:
    static PUScriptCompiler* getInstance();

    // Looks at a tree when its file is read (not when it comes from the cache).
    using Check = void (*)(const PUScriptTree& tree);
    // The tree of a file by its full path; null when the file is missing, empty or malformed
    // (the reason is logged). Failures are not cached: a mended file compiles next time.
    PUScriptTree* compile(const std::string& fullPath, Check check = nullptr);
    // Drops every cached tree.
    void purge();
    std::size_t cachedFileCount() const { return trees_.size(); }

private:
    std::map<std::string, std::unique_ptr<PUScriptTree>> trees_;
};

}  // namespace engine
