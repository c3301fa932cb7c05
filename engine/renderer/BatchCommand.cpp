/*
 * Keeps what init is given and replays it in execute: program, built-in uniforms and blend are set
 * before the quads are drawn.
 */
#include "engine/renderer/BatchCommand.h"

#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/TextureAtlasProxy.h"

namespace engine {

void BatchCommand::init(float globalZ, GLProgram* program, BlendFunc blend, TextureAtlasProxy* atlas, int quads,
                        const dmath::Mat4& modelView, std::uint32_t flags) {
    RenderCommand::init(globalZ, modelView, flags);
    // Only pointers are kept, so program and atlas must live until execute has run.
    program_ = program;
    blend_ = blend;
    atlas_ = atlas;
    quads_ = quads;
    modelView_ = modelView;
}

void BatchCommand::execute() {
    if (!program_ || !atlas_) return;
    program_->use();
    program_->setUniformsForBuiltins(modelView_);
    GL::blendFunc(blend_.src, blend_.dst);
    atlas_->drawNumberOfQuads(quads_, 0);
}

}  // namespace engine
