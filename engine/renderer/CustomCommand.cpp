/*
 * Runs the owner's func when executed; an empty func does nothing.
 */
#include "engine/renderer/CustomCommand.h"

namespace engine {

void CustomCommand::init(float globalZ) { RenderCommand::init(globalZ, dmath::Mat4::identity(), 0); }

void CustomCommand::execute() {
    if (func) func();
}

}  // namespace engine
