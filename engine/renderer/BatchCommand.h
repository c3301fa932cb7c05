#pragma once
// Draws a run of an atlas twin's quads with one program, blend and model-view, when the queues
// reach it. Render thread only.
#include "engine/renderer/RenderCommand.h"
#include "engine/renderer/RenderState.h"

namespace engine {

class GLProgram;
class TextureAtlasProxy;

class BatchCommand : public ExecutableCommand {
public:
    BatchCommand() : ExecutableCommand(Type::Batch) {}

    void init(float globalZ, GLProgram* program, BlendFunc blend, TextureAtlasProxy* atlas, int quads,
              const dmath::Mat4& modelView, std::uint32_t flags);
    void execute() override;

    TextureAtlasProxy* getAtlas() const { return atlas_; }
    int getQuadCount() const { return quads_; }

private:
    GLProgram* program_ = nullptr;
    BlendFunc blend_;
    TextureAtlasProxy* atlas_ = nullptr;
    int quads_ = 0;
    dmath::Mat4 modelView_;
};

}  // namespace engine
