#pragma once
// A command that runs a function of its owner when the queues reach it.
#include <functional>

#include "engine/renderer/RenderCommand.h"

namespace engine {

class CustomCommand : public ExecutableCommand {
public:
    CustomCommand() : ExecutableCommand(Type::Custom) {}

    // A 2D command at the given global Z.
    void init(float globalZ);
    void init(float globalZ, const dmath::Mat4& modelView, std::uint32_t flags) {
        RenderCommand::init(globalZ, modelView, flags);
    }
    void execute() override;

    std::function<void()> func;
};

}  // namespace engine
