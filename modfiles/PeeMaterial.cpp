// A pee's part of a mesh material: the depth-write switch, the fresnel edge effect as custom
// shader code, and the textures of its UV animation.
#include <array>

#include "engine/3d/MaterialObj.h"
#include "engine/3d/Mesh.h"
#include "engine/base/Log.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/ShaderCodeContainer.h"
#include "engine/renderer/ShaderState.h"
#include "engine/renderer/Texture2D.h"
#include "modfiles/PeeLog.h"
#include "modfiles/PeeReader.h"
#include "modfiles/PeeTextures.h"
#include "modfiles/UniformState.h"

namespace engine {
namespace {

// One key serves all pees, because the code is the same for each and only the uniform values
// differ.
constexpr const char* kEdgeCodeKey = "EffCus_EDG";

// These names are repeated as strings in setupMaterialObj, where the values are set, and have to
// be changed in both places.
constexpr const char* kEdgeFragDeclarations =
    "uniform vec4 u_baseColor_ec;\n"
    "uniform vec4 u_freshnelColor_ec;\n"
    "uniform float u_power_ec;\n";

// The rim brightens where the surface turns away from the eye; the result replaces the colour.
constexpr const char* kEdgeFragCode =
    "    float rim_ec = pow(1.0 - clamp(dot(normal, vertexToEye), 0.0, 1.0), u_power_ec);\n"
    "    vec3 mapped_ec = pow(vec3(1.0) - exp(-u_freshnelColor_ec.rgb), vec3(1.0 / 2.2));\n"
    "    vec4 sum_ec = u_baseColor_ec + vec4(mapped_ec, u_freshnelColor_ec.a) * rim_ec;\n"
    "    outColor = vec4(sum_ec.rgb * sum_ec.a, sum_ec.a);\n"
    "    outColor.rgb = pow(outColor.rgb, vec3(1.0 / 2.2));\n";

// A plain copy of the numbers, so that the render task does not reach back into the pee. A higher
// power narrows the rim: where the dot product is 0.5, a power of 2 gives 0.25 and a power of 4
// gives 0.0625.
struct EdgeValues {
    std::array<float, 4> base{};
    std::array<float, 4> rim{};
    float power = 0;
};

// The attribute holds nine numbers in a row: 0 to 3 are the base colour, 4 to 7 the rim colour and
// 8 the power. With fewer than nine, or no attribute, all the values stay zero. Numbers after the
// ninth are ignored.
EdgeValues edgeValuesOf(const CPeeReader& pee) {
    EdgeValues values;
    const auto found = pee.extraAttributes.find(CPeeReader::kEdgeEffectKey);
    if (found == pee.extraAttributes.end() || found->second.size() < 9) return values;
    const std::vector<float>& v = found->second;
    for (int i = 0; i < 4; ++i) {
        values.base[i] = v[i];
        values.rim[i] = v[4 + i];
    }
    values.power = v[8];
    return values;
}

Texture2D* loadAnimationTexture(const std::string& path, bool checkPowerOfTwo, const char* function) {
    if (path.empty()) return nullptr;
    Texture2D* texture = loadStraightAlphaTexture(path);
    if (!texture) return nullptr;
    if (checkPowerOfTwo) reportNonPowerOfTwo(*texture, function);
    // The animation moves the coordinates beyond 0 to 1, so the texture has to repeat.
    setRepeatingLinear(*texture);
    return texture;
}

}  // namespace

void CPeeReader::setupMaterialObj(MaterialObj* material, Mesh* mesh) const {
    if (!material) return;
    // Applies to every pee. The edge effect below overrides it, but a pee that returns early keeps
    // this setting.
    material->setForceDepthWrite(!noForceDepthWrite);
    if (!edgeEffect) return;
    // The edge code reads the surface normal, so a mesh without normals gets no edge effect and
    // its material stays opaque or transparent as it was.
    if (!mesh || !mesh->hasNormal()) {
        MODFILE_RES_ERROR(source::kPeeReader, "engine::CPeeReader::setupMaterialObj", name, kResLoading,
                          "pee EDGE_EX mesh not has normal.");
        return;
    }
    ShaderState* holder = newUniformState();
    const EdgeValues values = edgeValuesOf(*this);
    // The edge code uses both vertexToEye and normal, and these flags ask for them.
    material->addTypeFlags(MaterialObj::kTypeNeedsEye | MaterialObj::kTypeNormalVarying);
    material->enableTransparentSetting(true);
    material->setTransparent(true);
    // Replaces the value set at the top: with the edge effect on, depth writing is not forced,
    // whatever the pee's switch says.
    material->setForceDepthWrite(false);
    if (holder) {
        // The holder outlives the task: its own release is queued behind it.
        ThreadTaskManager::getInstance()->postRenderTask([holder, values] {
            // Fetched inside the task, so the program state is used on the render thread. The
            // values were captured by copy, and the pee may be gone by then.
            GLProgramState* state = holder->getProgramState();
            if (!state) return;
            state->setUniformFloat("u_power_ec", values.power);
            state->setUniformVec4("u_baseColor_ec", values.base[0], values.base[1], values.base[2], values.base[3]);
            state->setUniformVec4("u_freshnelColor_ec", values.rim[0], values.rim[1], values.rim[2], values.rim[3]);
        });
    }
    // Added before the lookup, so the key is present when it is asked for next.
    ShaderCodeContainer::addShaderCodesToCache(kEdgeCodeKey, "", "", kEdgeFragDeclarations, kEdgeFragCode, nullptr);
    ShaderCodeContainer* code = ShaderCodeContainer::getShaderCodeFromCache(kEdgeCodeKey);
    if (!code) {
        logError("ERROR: do not exist shaderCode cache key:%s", kEdgeCodeKey);
        return;
    }
    material->setCustomShaderCodeContainer(code);
    // Hands the holder with the edge values to the material, after the material has received the
    // code that declares those uniforms.
    material->transferShaderStateUniforms(holder);
}

// Only the colour texture is checked for power-of-two sides; the mask below is loaded without that
// report. Both give null when the path is empty or the load fails.
Texture2D* CPeeReader::GetUVAniColorTex() const {
    return loadAnimationTexture(uvAniColorTexture, true, "engine::CPeeReader::GetUVAniColorTex");
}

Texture2D* CPeeReader::GetUVAniMaskTex() const {
    return loadAnimationTexture(uvAniMaskTexture, false, "engine::CPeeReader::GetUVAniMaskTex");
}

}  // namespace engine
