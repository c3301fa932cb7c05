#pragma once
// The render thread's shared programs by key. The first getInstance compiles the 23 default
// programs; other parts add their own under their own keys. A program that failed to link is
// never stored.
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class GLProgram;

class GLProgramCache : public RefProxy {
public:
    enum DefaultType {
        kPositionTextureColor = 0,
        kPositionTextureColor_noMVP = 1,
        kPositionTextureColorAlphaTest = 2,
        kPositionTextureColorAlphaTestNoMV = 3,
        kPositionColor = 4,
        kPositionColorTexAsPointsize = 5,
        kPositionColor_noMVP = 6,
        kPositionTexture = 7,
        kPositionTexture_uColor = 8,
        kPositionTextureA8Color = 9,
        kPosition_uColor = 10,
        kPositionLengthTextureColor = 11,
        kLabelDFNormal = 12,
        kLabelDFGlow = 13,
        kLabel = 14,
        kLabelOutline = 15,
        kLabelBatch = 16,
        kLabelFreeType = 17,
        k3DParticleTexture = 26,
        k3DParticleColor = 27,
        kETCPositionTextureColor = 31,
        kETCPositionTextureColor_noMVP = 32,
        kPositionTextureColor_noMVP_Map_Color = 45,
    };

    static GLProgramCache* getInstance();
    static void destroyInstance();
    ~GLProgramCache() override;

    GLProgram* getGLProgram(const std::string& key) const;
    void addGLProgram(GLProgram* program, const std::string& key);
    void removeGLProgram(const std::string& key);
    void removeNormalKeyPrograms();
    void removeUnusedPrograms();
    void loadDefaultGLPrograms();
    // False (nothing linked) for a type outside the table or a program that fails.
    bool loadDefaultGLProgram(GLProgram* program, int type);

    // Builds a key from a base and parts chosen elsewhere (scripts, feature lists): each part is
    // escaped and delimited, so different part lists never give the same key.
    static std::string makeProgramKey(std::string_view base, std::initializer_list<std::string_view> parts);
    static std::string makeProgramKey(std::string_view base, const std::vector<std::string>& parts);
    // Appends one part enclosed in delimiters, escaped, for keys whose other parts are fixed codes.
    static void appendDelimitedKeyPart(std::string& key, std::string_view part);

    // Packed counts: directional in bits 0-7, point in 8-15, spot in 16-23.
    static void insertLightCode(unsigned packedCounts, std::string& vertexSource, std::string& fragmentSource);

    std::size_t size() const { return programs_.size(); }
    std::size_t defaultCount() const { return defaults_.size(); }

private:
    GLProgramCache() = default;

    std::unordered_map<std::string, GLProgram*> programs_;
    std::vector<GLProgram*> defaults_;
};

// Inserts the code in front of the first occurrence of the marker (which starts with "\n");
// false (and a debug line) when the marker is absent, leaving the source unchanged.
bool InsertShaderCode(std::string& source, const std::string& code, const char* marker);

// Default program keys and the keys other parts add their programs under.
namespace program_key {
constexpr const char* kPositionTextureColor = "ShaderPositionTextureColor";
constexpr const char* kPositionTextureColor_noMVP = "ShaderPositionTextureColor_noMVP";
constexpr const char* kPositionTextureColor_noMVP_Map_Color = "ShaderPositionTextureColor_noMVP_Map_Color";
constexpr const char* kPositionTextureColorAlphaTest = "ShaderPositionTextureColorAlphaTest";
constexpr const char* kPositionTextureColorAlphaTestNoMV = "ShaderPositionTextureColorAlphaTest_NoMV";
constexpr const char* kPositionColor = "ShaderPositionColor";
constexpr const char* kPositionColorTexAsPointsize = "ShaderPositionColorTexAsPointsize";
constexpr const char* kPositionColor_noMVP = "ShaderPositionColor_noMVP";
constexpr const char* kPositionTexture = "ShaderPositionTexture";
constexpr const char* kPositionTexture_uColor = "ShaderPositionTexture_uColor";
constexpr const char* kPositionTextureA8Color = "ShaderPositionTextureA8Color";
constexpr const char* kPosition_uColor = "ShaderPosition_uColor";
constexpr const char* kPositionLengthTextureColor = "ShaderPositionLengthTextureColor";
constexpr const char* kLabel = "ShaderLabel";
constexpr const char* kLabelOutline = "ShaderLabelOutline";
constexpr const char* kLabelBatch = "ShaderLabelBatch";
constexpr const char* kLabelFreeType = "ShaderLabeLFreeType";
constexpr const char* k3DParticleColor = "Shader3DParticleColor";
constexpr const char* k3DParticleTexture = "Shader3DParticleTexture";
constexpr const char* kETCPositionTextureColor = "ShaderETCPositionTextureColor";
constexpr const char* kETCPositionTextureColor_noMVP = "ShaderETCPositionTextureColor_noMVP";
constexpr const char* k3DPosition = "Shader3DPosition";
constexpr const char* k3DPositionTexture = "Shader3DPositionTexture";
constexpr const char* k3DSkinPositionTexture = "Shader3DSkinPositionTexture";
constexpr const char* k3DPositionNormal = "Shader3DPositionNormal";
constexpr const char* k3DPositionNormalTexture = "Shader3DPositionNormalTexture";
constexpr const char* k3DSkinPositionNormalTexture = "Shader3DSkinPositionNormalTexture";
constexpr const char* k3DShadowCast = "Shader3DShadowCast";
constexpr const char* k3DShadowCastSkin = "Shader3DShadowCastSkin";
constexpr const char* k3DOutline = "Shader3DOutline";
constexpr const char* k3DGndShadow = "Shader3DGndShadow";
constexpr const char* k3DBloomMask = "Shader3DBloomMask";
constexpr const char* k3DFullScreen = "Shader3DFullScreen";
constexpr const char* k3DSkybox = "Shader3DSkybox";
constexpr const char* kLabelDFNormal = "ShaderLabelDFNormal";
constexpr const char* kLabelDFGlow = "ShaderLabelDFGlow";
constexpr const char* kHSL = "HSL";
constexpr const char* kBlur = "Blur";
constexpr const char* kTemplateColor = "ShaderTemplateColor";
}  // namespace program_key

}  // namespace engine
