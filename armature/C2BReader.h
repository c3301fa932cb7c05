#pragma once
// The binary ".c2b" armature file: armatures, animations, textures and the sheet images they
// draw from, little-endian with no gaps. Reading stops at the first record that cannot be read
// whole; the records read before it stay in the context.
#include "armature/DataReadContext.h"
#include "engine/3d/BundleReader.h"

namespace armature {

void decodeC2B(engine::BundleReader& reader, DataReadContext& context);

}  // namespace armature
