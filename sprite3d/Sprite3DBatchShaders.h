#pragma once
// The GLSL of the 3D batch's programs: instancing (the instance matrix attribute), skinning by
// the first blend index plus the instance's bone offset into a 1,020-row palette (1,000 under
// lights), alpha test and fog, chosen by the defines the program is built with.
#include <string>

namespace engine {

// The main program's unlit sources.
const std::string& batchVertexSource();
extern const char* const kBatchFragmentSource;
// skinnedPosition() over the batch palette, for a skinned material pass source's skin marker.
const std::string& batchSkinningSource();
// The material's lit mesh vertex source skinned over the batch palette, the normal turned as
// the position is, for an animated batch under lights.
const std::string& batchLitSkinnedVertexSource();
// A material pass's vertex source for the batch: its skinned form over the batch palette when
// the batch is animated, else its plain form.
std::string batchPassVertexSource(bool animated, const std::string& plain, const std::string& skinned);

}  // namespace engine
