// Particle and material scripts: the input parsed by the block grammar, then every node walked
// the way the translators walk it, and checked for the words they do not know.
#include <string_view>

#include "particles3d/PUScriptCheck.h"
#include "particles3d/PUScriptParser.h"

namespace {

std::size_t walk(const std::vector<std::unique_ptr<engine::PUScriptNode>>& nodes) {
    std::size_t count = 0;
    for (const auto& node : nodes) {
        count += 1 + node->name.size() + node->values.size();
        if (node->isObject()) count += walk(node->children);
    }
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto tree = engine::PUScriptParser::parse(text, "fuzz.pu")) {
        volatile std::size_t sink = walk(tree->nodes);
        (void)sink;
        engine::reportUnknownScriptWords(*tree);
    }
    return 0;
}
