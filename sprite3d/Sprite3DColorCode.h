#pragma once
// The default shader texts of a colour effect spliced into a mesh's own program: the T-colour
// uniforms, and statements that recolour the host shader's outColor by the mask sampled at
// TextureCoordOut (or pure red without a mask), then turn it grey (mode 1) or boost it (mode 2).
namespace engine {

inline constexpr const char* kTColorDeclarations =
    "uniform mat4 m_tcolorRed;\n"
    "uniform mat4 m_tcolorGreen;\n"
    "uniform mat4 m_tcolorBlue;\n"
    "uniform int i_mode;\n"
    "uniform float f_bloom;\n"
    "uniform int i_useTColor;\n"
    "uniform mat4 m_tcolorAlpha;\n"
    "uniform vec4 v_alpha_tcolorRed;\n"
    "uniform vec4 v_alpha_tcolorGreen;\n"
    "uniform vec4 v_alpha_tcolorBlue;\n"
    "uniform sampler2D s_ttexture;\n";

inline constexpr const char* kTColorStatements =
    "{\n"
    "    vec4 tcMask = vec4(1.0, 0.0, 0.0, 1.0);\n"
    "    if (i_useTColor != 0) tcMask = texture2D(s_ttexture, TextureCoordOut);\n"
    "    vec4 tcR = m_tcolorRed * tcMask;\n"
    "    vec4 tcG = m_tcolorGreen * tcMask;\n"
    "    vec4 tcB = m_tcolorBlue * tcMask;\n"
    "    vec3 tcV = vec3(tcR.r, tcG.r, tcB.r) * outColor.r + vec3(tcR.g, tcG.g, tcB.g) * outColor.g +\n"
    "               vec3(tcR.b, tcG.b, tcB.b) * outColor.b;\n"
    "    vec3 tcCr = vec3(v_alpha_tcolorRed.r, v_alpha_tcolorGreen.r, v_alpha_tcolorBlue.r);\n"
    "    vec3 tcCg = vec3(v_alpha_tcolorRed.g, v_alpha_tcolorGreen.g, v_alpha_tcolorBlue.g);\n"
    "    vec3 tcCb = vec3(v_alpha_tcolorRed.b, v_alpha_tcolorGreen.b, v_alpha_tcolorBlue.b);\n"
    "    vec3 tcA = (m_tcolorAlpha * tcMask).rgb;\n"
    "    vec4 tcT = vec4(tcV, 0.0) + vec4(tcR.a, tcG.a, tcB.a, 1.0) * outColor;\n"
    "    tcT.rgb += vec3(dot(tcCr, tcA), dot(tcCg, tcA), dot(tcCb, tcA));\n"
    "    if (i_mode == 1) {\n"
    "        float tcY = dot(tcT.rgb, vec3(0.2126, 0.7152, 0.0722));\n"
    "        tcT = vec4(tcY, tcY, tcY, tcT.a);\n"
    "    } else if (i_mode == 2) {\n"
    "        tcT = vec4(clamp(tcT.rgb + tcT.rgb * f_bloom, 0.0, 1.0), tcT.a);\n"
    "    }\n"
    "    outColor = tcT;\n"
    "}\n";

}  // namespace engine
