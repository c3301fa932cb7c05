#pragma once
// Fragment (and FXAA vertex) programs of the post-processing chain's effects. All read the
// picture through CC_Texture0 at TextureCoordOut.

namespace engine::post_process_shaders {

extern const char* const kCopyFragment;
extern const char* const kFogFragment;
extern const char* const kRadialBlurFragment;
extern const char* const kFxaaVertex;
extern const char* const kFxaaFragment;
extern const char* const kDofFragment;
extern const char* const kSamplesCopyFragment;
extern const char* const kRefractionVertex;
extern const char* const kRefractionFragment;

}  // namespace engine::post_process_shaders
