#pragma once
// One node of a parsed particle or material script: an object ("class values... { children }")
// or a property ("name values..." on one line). Translators read the tree and leave what they
// built for a node in its context.
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct PUScriptNode {
    enum class Kind { Object, Property };

    Kind kind = Kind::Property;
    std::string name;  // the object's class or the property's name
    std::vector<std::string> values;
    std::vector<std::unique_ptr<PUScriptNode>> children;
    PUScriptNode* parent = nullptr;
    int line = 0;
    void* context = nullptr;  // not owned

    bool isObject() const { return kind == Kind::Object; }
};

// The top-level nodes of one file.
struct PUScriptTree {
    std::string file;
    std::vector<std::unique_ptr<PUScriptNode>> nodes;
};

}  // namespace engine
