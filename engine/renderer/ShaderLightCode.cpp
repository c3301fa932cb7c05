// Per-light shader code for a given number of directional, point and spot lights. The names the
// code uses (normal, ePosition, combinedColor, vertexToEye, computeLighting, light_compute, the
// u_ light arrays ...) are declared by the material sources it is inserted into.
#include <cstdio>
#include <string>

#include "engine/renderer/GLProgramCache.h"

namespace engine {

namespace {

// Fills the one %d of a light pattern with the light's index. Every pattern passed here must hold
// exactly that conversion and no other percent sign. The result is cut at 2047 characters, so a
// pattern that grows near that size needs a larger buffer.
std::string format(const char* pattern, int id) {
    char buffer[2048];
    std::snprintf(buffer, sizeof buffer, pattern, id);
    return buffer;
}

// The diffuse and specular terms of one light; LIGHT_DIR, LIGHT_COLOR and ATTENUATION name its
// values in the block that includes it.
std::string specularTerms(const char* lightDir, const char* lightColor, const char* attenuation) {
    // The braces give diffuse, specular and the other locals their own scope. Without USE_SPECULAR
    // the same light falls back to one computeLighting call, so it is added once whichever branch
    // compiles.
    std::string text =
        "#ifdef USE_SPECULAR\n"
        "{\n"
        "    float diffuse = max(dot(normal, LIGHT_DIR), 0.0);\n"
        "#ifdef OLD_PHONG\n"
        "    vec3 reflectDir = reflect(-LIGHT_DIR, normal);\n"
        "    float specularFactor = max(dot(reflectDir, vertexToEye), 0.0);\n"
        "#else\n"
        "    vec3 halfDir = normalize(LIGHT_DIR + vertexToEye);\n"
        "    float specularFactor = max(dot(normal, halfDir), 0.0);\n"
        "#endif\n"
        "    float specular = pow(specularFactor, u_specPower);\n"
        "#ifdef USE_SPECULAR_TEX\n"
        "    specular *= texture2D(u_specularTex, TextureCoordOut).r;\n"
        "#endif\n"
        "    specular *= u_specIntensity;\n"
        "    combinedColor.xyz += (diffuse * LIGHT_COLOR.rgb + specular * LIGHT_COLOR.rgb) * ATTENUATION;\n"
        "}\n"
        "#else\n"
        "    combinedColor.xyz += computeLighting(normal, LIGHT_DIR, LIGHT_COLOR, ATTENUATION);\n"
        "#endif\n";
    auto replaceAll = [&text](const std::string& from, const std::string& to) {
        // The search resumes behind the inserted text, so a value that contained its own
        // placeholder could not loop forever.
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
    };
    replaceAll("LIGHT_DIR", lightDir);
    replaceAll("LIGHT_COLOR", lightColor);
    replaceAll("ATTENUATION", attenuation);
    return text;
}

// Ends inside an open #else: the caller must append the code for builds without MATERIAL_V2 and
// then the closing #endif. The uniform points away from the light, hence -lightDirection for the
// direction towards it.
const char* const kDirLight0 =
    "dirLightId = 0;\n"
    "lightDirection = normalize(u_DirLightSourceDirection[dirLightId] * 2.0);\n"
    "#ifdef MATERIAL_V2\n"
    "light_compute(normal, -lightDirection, vertexToEye, u_DirLightSourceColor[dirLightId], vec3(1.0), albedo,\n"
    "    transmission, dir_light_specular * specular_blob_intensity, roughness, metallic, diffuse_light,\n"
    "    specular_light);\n"
    "#else\n";

// Lights from 1 up add only a computeLighting term, with attenuation fixed at 1.0 because a
// directional light has no distance falloff.
const char* const kDirLightN =
    "dirLightId = %d;\n lightDirection = normalize(u_DirLightSourceDirection[dirLightId] * 2.0); \n combinedColor.xyz += "
    "computeLighting(normal, -lightDirection, u_DirLightSourceColor[dirLightId], 1.0);\n";

// The offset is stored without normalizing, since the fragment code needs its length for the range
// falloff as well as its direction.
const char* const kPointVarying =
    "ptLightId = %d;\nv_vertexToPointLightDirection[ptLightId] = u_PointLightSourcePosition[ptLightId].xyz - "
    "ePosition.xyz;\n";

// Attenuation falls with the square of distance over range: with an inverse range of 0.1, a light
// 5 units away gives 1 - 0.25 = 0.75, and from 10 units on the clamp holds it at 0. The block adds
// no light itself; the lighting line goes in front of its SPECULAR_CODE_END marker.
const char* const kPointLight0 =
    "ptrLightId = 0;\n"
    "vToPointLightDir = v_vertexToPointLightDirection[ptrLightId];\n"
    "vToLDirectionN = normalize(vToPointLightDir);\n"
    "ldir = vToPointLightDir * u_PointLightSourceRangeInverse[ptrLightId];\n"
    "attenuation = clamp(1.0 - dot(ldir, ldir), 0.0, 1.0);\n"
    "\n#ifdef SPECULAR_CODE_END\n#endif\n";

// Same falloff as light 0, but the computeLighting line is built in and there is no marker, so
// these lights get no specular terms from here.
const char* const kPointLightN =
    "ptrLightId = %d;\n"
    "vToPointLightDir = v_vertexToPointLightDirection[ptrLightId];\n"
    "vToLDirectionN = normalize(vToPointLightDir);\n"
    "ldir = vToPointLightDir * u_PointLightSourceRangeInverse[ptrLightId];\n"
    "attenuation = clamp(1.0 - dot(ldir, ldir), 0.0, 1.0);\n"
    "combinedColor.xyz += computeLighting(normal, vToLDirectionN, u_PointLightSourceColor[ptrLightId], attenuation);\n";

const char* const kSpotVarying =
    "spotLightId = %d;\nv_vertexToSpotLightDirection[spotLightId] = u_SpotLightSourcePosition[spotLightId] - "
    "ePosition.xyz;\n";

// The cone factor rises smoothly from the outer to the inner angle: with cosines 0.8 and 0.9, a
// fragment at 0.85 keeps half of the range attenuation. smoothstep is undefined unless the outer
// cosine is below the inner one. The line that adds the light has to follow this body.
const char* const kSpotLightBody =
    "spotLightId = %d;\n"
    "vertexToSpotLightDirection = normalize(v_vertexToSpotLightDirection[spotLightId]);\n"
    "spldir = v_vertexToSpotLightDirection[spotLightId] * u_SpotLightSourceRangeInverse[spotLightId];\n"
    "spAttenuation = clamp(1.0 - dot(spldir, spldir), 0.0, 1.0);\n"
    "spotLightDirection = normalize(u_SpotLightSourceDirection[spotLightId] * 2.0);\n"
    "spotCurrentAngleCos = dot(spotLightDirection, -vertexToSpotLightDirection);\n"
    "spAttenuation *= smoothstep(u_SpotLightSourceOuterAngleCos[spotLightId], "
    "u_SpotLightSourceInnerAngleCos[spotLightId], spotCurrentAngleCos);\n"
    "spAttenuation = clamp(spAttenuation, 0.0, 1.0);\n";

const char* const kSpotComputeLighting =
    "combinedColor.xyz += computeLighting(normal, vertexToSpotLightDirection, u_SpotLightSourceColor[spotLightId], "
    "spAttenuation);\n";

}  // namespace

void GLProgramCache::insertLightCode(unsigned packed, std::string& vertex, std::string& fragment) {
    // One byte per kind, so 0x010203 means 3 directional, 2 point and 1 spot light; bits above 23
    // are ignored.
    const int directional = static_cast<int>(packed & 0xFF);
    const int point = static_cast<int>((packed >> 8) & 0xFF);
    const int spot = static_cast<int>((packed >> 16) & 0xFF);

    if (directional > 0) {
        std::string block = kDirLight0;
        block += specularTerms("-lightDirection", "u_DirLightSourceColor[dirLightId]", "1.0");
        block += "#endif\n";
        InsertShaderCode(fragment, block, "\n#ifdef DIR_LIGHT_0_END");
    }
    if (directional > 1) {
        std::string lines;
        for (int i = 1; i < directional; ++i) lines += format(kDirLightN, i);
        InsertShaderCode(fragment, lines, "\n#ifdef DIR_LIGHT_N_END");
    }
    if (point > 0) {
        // The vertex code declares its index variable once, ahead of the loop; the fragment blocks
        // only assign theirs.
        std::string varyings = "int ptLightId;\n";
        for (int i = 0; i < point; ++i) varyings += format(kPointVarying, i);
        InsertShaderCode(vertex, varyings, "\n#ifdef PT_LIGHT_N_END");
        std::string block = kPointLight0;
        // The specular terms go to light 0 of the first kind present: directional, then point,
        // then spot. With one directional and two point lights, both point lights use plain
        // computeLighting.
        const std::string lighting =
            directional == 0
                ? specularTerms("vToLDirectionN", "u_PointLightSourceColor[ptrLightId]", "attenuation")
                : "combinedColor.xyz += computeLighting(normal, vToLDirectionN, u_PointLightSourceColor[ptrLightId], "
                  "attenuation);\n";
        // The spot block carries the same marker name, so each block is completed on its own
        // before it goes into the fragment source.
        InsertShaderCode(block, lighting, "\n#ifdef SPECULAR_CODE_END");
        InsertShaderCode(fragment, block, "\n#ifdef PT_LIGHT_0_END");
    }
    if (point > 1) {
        std::string lines;
        for (int i = 1; i < point; ++i) lines += format(kPointLightN, i);
        InsertShaderCode(fragment, lines, "\n#ifdef PT_LIGHT_N_END");
    }
    if (spot > 0) {
        std::string varyings = "int spotLightId;\n";
        for (int i = 0; i < spot; ++i) varyings += format(kSpotVarying, i);
        InsertShaderCode(vertex, varyings, "\n#ifdef SPOT_LIGHT_N_END");
        std::string block = format(kSpotLightBody, 0) + "\n#ifdef SPECULAR_CODE_END\n#endif\n";
        const std::string lighting =
            directional == 0 && point == 0
                ? specularTerms("vertexToSpotLightDirection", "u_SpotLightSourceColor[spotLightId]", "spAttenuation")
                : std::string(kSpotComputeLighting);
        InsertShaderCode(block, lighting, "\n#ifdef SPECULAR_CODE_END");
        InsertShaderCode(fragment, block, "\n#ifdef SPOT_LIGHT_0_END");
    }
    if (spot > 1) {
        std::string lines;
        for (int i = 1; i < spot; ++i) lines += format(kSpotLightBody, i) + kSpotComputeLighting;
        InsertShaderCode(fragment, lines, "\n#ifdef SPOT_LIGHT_N_END");
    }
}

}  // namespace engine
