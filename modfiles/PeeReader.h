#pragma once
// One effect material (pee): the look of the meshes of one name — diffuse texture and its
// derived normal map, wrapping, render style, UV animation (plain or masked), the fresnel edge
// effect and the depth, outline and shadow switches. Read from a file of its own through
// PeeManager or from a block embedded in a mod file.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class CTextTokenReader;
class MaterialObj;
class Mesh;
class Texture2D;

class CPeeReader : public SimpleRef {
public:
    static constexpr int kMaxVersion = 9;
    static constexpr uint32_t kEdgeEffectKey = 0xDC91F2CF;

    explicit CPeeReader(bool castShadowDefault = false) : castShadow(castShadowDefault) {}

    // One block; version -1 reads the version from the text first. False on an empty name or,
    // below version 8, an empty root.
    bool parse(CTextTokenReader& reader, int version);
    // The same with the Effect3D resource path at hand (the blocks of one mod file share it).
    bool parse(CTextTokenReader& reader, int version, const std::string& resources);
    bool parseLegacy(CTextTokenReader& reader, int version, const std::string& resources);
    // One attribute's values; false for a key this reader does not know (nothing read then).
    bool parseAttribute(CTextTokenReader& reader, uint32_t key);
    void setTexturePath(std::string_view texture, const std::string& root);

    bool hasMaskedUVAni() const { return !uvAniColorTexture.empty() && !uvAniMaskTexture.empty(); }
    bool hasUVAni() const { return !uvAniMaskTexture.empty() || uvAniSpeed[0] != 0 || uvAniSpeed[1] != 0; }
    // Loaded, and none of its textures still loading in the texture cache.
    bool isReady() const;
    void preloadTexturesAsync() const;
    // The depth-write switch and the edge effect (on a mesh with normals) on the material.
    void setupMaterialObj(MaterialObj* material, Mesh* mesh) const;
    // Straight-alpha loads with linear filtering and repeating wraps; null without a path or
    // when the file does not load.
    Texture2D* GetUVAniColorTex() const;
    Texture2D* GetUVAniMaskTex() const;

    std::string rootPath;
    std::string name;
    std::string diffuseTexture;
    std::string normalTexture;
    std::string renderStyle;
    std::string uvAniColorTexture;
    std::string uvAniMaskTexture;
    // Attributes kept whole under their key: the edge effect's nine values.
    std::unordered_map<uint32_t, std::vector<float>> extraAttributes;
    int uvAniBlendMode = 0;
    int uvAniSpace = 0;
    bool noForceDepthWrite = false;
    bool keepOutline = true;
    bool castShadow;
    bool edgeEffect = false;
    int wrapMode = 0;
    bool loaded = false;
    double uvAniSpeed[2] = {0, 0};
    double uvAniSpeedScale = 0.0001;
    double uvAniLoop[2] = {-1, -1};
    float uvAniOffset[2] = {0, 0};
    float uvAniRepeat[2] = {1, 1};

private:
    bool parseAttributes(CTextTokenReader& reader);
    // root + the file's texture name, with the default extension when it has none; empty when
    // the name is refused.
    std::string joinedTexturePath(std::string_view texture) const;
};

// A count as the files give it: a missing one is 0.
int ReadCount(CTextTokenReader& reader);

}  // namespace engine
