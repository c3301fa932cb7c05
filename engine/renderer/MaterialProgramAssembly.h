#pragma once
// Render thread: the program of one 3D material pass. A cache key and a block of defines are
// built from the program type, the mesh's vertex data, the pass's holder and the mesh twin's
// effect settings; a miss assembles the sources (light, effect and custom code spliced in at
// their markers), compiles and links them, and caches the program under the key. The answer is
// a new program state with the uniforms the features need already set.
#include <string>

namespace engine {

class GLProgramState;
struct MaterialHolderRT;
struct MeshEffectSettings;

enum MaterialProgramType : unsigned {
    kMaterialPositionTexture = 0,
    kMaterialPosition = 1,
    kMaterialPositionNormalTexture = 3,
    kMaterialPositionNormal = 4,
    kMaterialShadowPositionTexture = 6,
    kMaterialShadowPositionNormalTexture = 7,
    kMaterialOutline = 9,
    kMaterialShadowCast = 10,
    kMaterialGroundShadow = 11,
    kMaterialBloomMask = 12,
    kMaterialFullScreen = 13,
};

// The key and the feature defines a call would use, without building anything (the holder is
// not changed).
struct MaterialProgramKey {
    std::string key;
    std::string defines;
};
MaterialProgramKey makeMaterialProgramKey(unsigned type, bool skinned, bool hasTangents, bool hasSecondUV,
                                          const MeshEffectSettings* settings, const MaterialHolderRT* holder,
                                          bool effectsPass);

// Null (with an error line) when the program does not compile or link; nothing is cached then.
GLProgramState* createMaterialProgramState(unsigned type, bool skinned, bool hasTangents, bool hasSecondUV,
                                           MeshEffectSettings* settings, MaterialHolderRT* holder, bool effectsPass);

struct MeshVertexLayout {
    bool hasTexCoord = false;
    bool hasTangents = false;
    bool hasNormal = false;
    bool skinned = false;
    bool hasSecondUV = false;
};

// Chooses the type of an ordinary pass from the mesh data, warns about data the material
// cannot use, and builds it; null for a shadow receiver without texture coordinates.
GLProgramState* createMeshProgramState(const std::string& meshName, const MeshVertexLayout& layout,
                                       bool shadowReceiver, MeshEffectSettings* settings, MaterialHolderRT* holder);

}  // namespace engine
