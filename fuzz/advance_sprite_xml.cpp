// Advance-sprite XML configurations: animations, frames and their attributes.
#include <string>

#include "animset/AdvanceSpriteConfig.h"
#include "fuzz/FuzzSupport.h"

// Input the parser refuses gives no configuration and is an ordinary run. Otherwise each frame's
// strings and line number are read and the sum is discarded; the walk is there for the reads
// alone.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string plist;
    engine::AdvanceConfigError error;
    auto config = engine::parseAdvanceSpriteXml(std::string(reinterpret_cast<const char*>(data), size), "fuzz", plist,
                                                error);
    if (config)
        for (const auto& [name, animation] : config->animations)
            for (const auto& frame : animation.frames)
                (void)(frame.spriteFrameName.size() + frame.description.size() + static_cast<size_t>(frame.line));
    return 0;
}
