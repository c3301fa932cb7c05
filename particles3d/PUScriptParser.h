#pragma once
// The block grammar shared by particle (.pu) and material (.material) scripts:
//   - words are split by blanks; "{" and "}" are words of their own; "..." is one word
//     (no escapes, never across a line end);
//   - "//" comments to the line end, "/* */" comments across lines;
//   - a line of words followed (on the same or a later line) by "{" opens an object: the first
//     word is its class, the others its values; "}" closes it;
//   - any other line of words is a property: the first word its name, the others its values.
// Unbalanced braces, a "{" without a header, an open quote or comment and nesting deeper than
// kMaxDepth are errors: the whole file is refused.
#include <optional>
#include <string>
#include <string_view>

#include "particles3d/PUScriptNode.h"

namespace engine {

struct PUScriptError {
    int line = 0;
    std::string message;
};

class PUScriptParser {
public:
    static constexpr int kMaxDepth = 32;

    // The tree, or nothing with the error in *error when given.
    static std::optional<PUScriptTree> parse(std::string_view text, const std::string& file,
                                             PUScriptError* error = nullptr);
};

}  // namespace engine
