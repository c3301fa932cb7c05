// Animation-set action lines: every line of the input read as an action tree at depth 0 and
// run once on a node, so the values reach the actions too.
#include <string>

#include "animset/AnimActionLines.h"
#include "engine/2d/Node.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    engine::Node* node = engine::Node::create();
    node->retain();
    std::size_t position = 0;
    while (position < text.size()) {
        const std::size_t start = position;
        if (engine::Action* action = engine::extension::parseActionLine(text, position, 0)) {
            action->retain();
            action->startWithTarget(node);
            action->step(0);
            action->step(0.5f);
            action->release();
        }
        // A line not deeper than depth 0 is left alone: step over it as a block parser would.
        if (position == start) {
            const std::size_t end = text.find('\n', position);
            position = end == std::string::npos ? text.size() : end + 1;
        }
    }
    node->release();
    return 0;
}
