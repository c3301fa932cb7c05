// Animation-set blocks: the input read as the blocks of a set (head lines, attributes, action
// lines, child and attached blocks), then every animation played, stepped and copied. The
// interpreter runs, as in the program, so script-facing attributes (AnimPyExtend) are read too.
#include <string>

#include "animsetnode/AnimSet.h"
#include "animsetnode/OneAnim.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/ScriptSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = fuzz::startScripts(false);
    if (!ready || size < 1) return 0;
    // The first byte chooses the load flags.
    const std::uint32_t flags = data[0] & 0x3F & ~engine::extension::kAnimAsync;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    engine::extension::CAnimSet* set = engine::extension::CAnimSet::create();
    set->retain();
    std::size_t position = 0;
    set->parseAnimations(text, position, flags);
    set->playAnim(true, true);
    set->stepAnim(0.5f);
    for (const std::string& state : set->getAllStates()) set->setAnim(state, false);
    engine::extension::CAnimSet* copy = engine::extension::CAnimSet::createCopy(*set);
    if (copy) copy->stepAnim(0.5f);
    // As a set removed from its scene: the action manager keeps the targets of running actions
    // until they are cleaned up.
    if (copy) copy->cleanup();
    set->cleanup();
    set->release();
    return 0;
}
