/*
 * Loads, parses and caches script trees by path, so that callers giving the same path share one
 * mutable tree, along with whatever contexts were left in its nodes.
 */
#include "particles3d/PUScriptCompiler.h"

#include "engine/base/DirectorPurgeSteps.h"
#include "engine/base/Log.h"
#include "files/FileUtils.h"
#include "particles3d/PUScriptParser.h"

namespace engine {

namespace {
constexpr int kPurgeCaches = 15;
}  // namespace

PUScriptCompiler* PUScriptCompiler::getInstance() {
    // Built on first use; the second static registers the purge step once, the comma expression
    // serving only to give it a value.
    static PUScriptCompiler instance;
    // The director's end (a full purge) lets go of the parsed scripts: a restart reads its files again.
    static const bool purged = (addDirectorPurgeStep(kPurgeCaches, "particle scripts", [](bool full) {
                                    if (full) instance.purge();
                                }),
                                true);
    static_cast<void>(purged);
    return &instance;
}

PUScriptTree* PUScriptCompiler::compile(const std::string& fullPath, Check check) {
    if (auto found = trees_.find(fullPath); found != trees_.end()) return found->second.get();
    FileUtils* files = FileUtils::getInstance();
    if (!files || fullPath.empty()) return nullptr;
    const std::string text = files->getStringFromFile(fullPath, true);
    PUScriptError error;
    std::optional<PUScriptTree> tree = PUScriptParser::parse(text, fullPath, &error);
    if (!tree) {
        logError("PUScriptCompiler: %s:%d: %s", fullPath.c_str(), error.line, error.message.c_str());
        return nullptr;
    }
    if (tree->nodes.empty()) return nullptr;
    // Runs before the tree is stored, and not for files that failed or held no nodes.
    if (check) check(*tree);
    auto& slot = trees_[fullPath];
    // Moving the tree leaves its nodes where they are on the heap, so parent pointers stay valid.
    // The returned pointer lasts until purge.
    slot = std::make_unique<PUScriptTree>(std::move(*tree));
    return slot.get();
}

void PUScriptCompiler::purge() { trees_.clear(); }

}  // namespace engine
