#include "spritex/PostProcessShaders.h"

namespace engine::post_process_shaders {

// The plain copy: a software renderer pays for every operation per pixel, so the material's
// multiplication by a white u_color goes.
const char* const kCopyFragment = R"(
varying vec2 TextureCoordOut;
void main() { gl_FragColor = texture2D(CC_Texture0, TextureCoordOut); }
)";

// The linear fog, or with FOG_EXP or FOG_EXP2 an exponential one; an orthographic camera's
// depth is linear already (u_depthToZ says so). A software renderer runs both sides of a branch,
// so the camera distance takes one division ((x + y d) / (z + w d), as in depth of field) and
// each equation has a program of its own.
const char* const kFogFragment = R"(
varying vec2 TextureCoordOut;
uniform sampler2D u_depthTex;
uniform vec3 u_fogColor;
uniform float u_fogStart;
uniform float u_fogEnd;
uniform float u_fogDensity;
uniform vec4 u_depthToZ;
void main() {
    vec4 colour = texture2D(CC_Texture0, TextureCoordOut);
    float zn = 2.0 * texture2D(u_depthTex, TextureCoordOut).r - 1.0;
    float c = (u_depthToZ.x + u_depthToZ.y * zn) / (u_depthToZ.z + u_depthToZ.w * zn);
#if defined(FOG_EXP) || defined(FOG_EXP2)
    float e = u_fogDensity * c * 0.01;
#ifdef FOG_EXP2
    float f = exp(-e * e);
#else
    float f = exp(-e);
#endif
#else
    float f = (u_fogEnd - c) / (u_fogEnd - u_fogStart);
#endif
    f = clamp(f, 0.0, 1.0);
    gl_FragColor = mix(vec4(u_fogColor, 1.0) * colour.a, colour, f);
}
)";

const char* const kRadialBlurFragment = R"(
varying vec2 TextureCoordOut;
uniform float u_sampleDist;
uniform float u_sampleStrength;
uniform vec2 u_center;
void main() {
    vec2 d = u_center - TextureCoordOut;
    vec4 colour = texture2D(CC_Texture0, TextureCoordOut);
    vec4 sum = colour;
    for (int i = 0; i < 6; ++i)
        sum += texture2D(CC_Texture0, TextureCoordOut + d * u_sampleDist * (-0.06 + 0.02 * float(i)));
    sum /= 7.0;
    float t = clamp(dot(d, d) * u_sampleStrength, 0.0, 1.0);
    gl_FragColor = mix(colour, sum, t);
}
)";

const char* const kFxaaVertex = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
uniform vec2 u_rtSize;
varying vec2 TextureCoordOut;
varying vec2 v_rcpSize;
void main() {
    gl_Position = a_position;
    TextureCoordOut = a_texCoord;
    v_rcpSize = 1.0 / u_rtSize;
}
)";

// FXAA 3.11, quality pixel shader: luma in alpha, edge threshold 1/6 (minimum 1/12), sub-pixel
// amount 3/4, the end-of-edge search stepping 1.0 then 1.5, 2.0, 2.0, 4.0, 2.0 pixels.
// A software renderer runs both sides of every branch for a whole block of pixels but leaves a
// loop once all of them are done, so the search stays a loop: its length is a uniform (5 steps)
// the compiler cannot count. A loop's body runs at least once, so the first look at the edge's
// ends is the loop's first turn (a step of 1.0): a block without edges stops there instead of
// also paying a turn that finds nothing to do. With FXAA_TEXEL_GRID the picture is as large as
// the frame: the 3x3 neighbourhood lies on texel centres, where a point fetch gives what the
// filtered one does.
const char* const kFxaaFragment = R"(
varying vec2 TextureCoordOut;
varying vec2 v_rcpSize;
uniform int u_searchSteps;
const float kEdgeThreshold = 1.0 / 6.0;
const float kEdgeThresholdMin = 1.0 / 12.0;
const float kSubpix = 0.75;

float lumaOf(vec4 c) { return dot(c.rgb, vec3(0.299, 0.587, 0.114)); }
float lumaAt(vec2 p) { return lumaOf(texture2D(CC_Texture0, p)); }
#ifdef FXAA_TEXEL_GRID
ivec2 gTexel, gLastTexel;
vec4 neighbour(vec2 pos, vec2 rcp, ivec2 offset) {
    return texelFetch(CC_Texture0, clamp(gTexel + offset, ivec2(0), gLastTexel), 0);
}
#else
vec4 neighbour(vec2 pos, vec2 rcp, ivec2 offset) { return texture2D(CC_Texture0, pos + vec2(offset) * rcp); }
#endif
float lumaNear(vec2 pos, vec2 rcp, ivec2 offset) { return lumaOf(neighbour(pos, rcp, offset)); }

void main() {
    vec2 rcp = v_rcpSize;
    vec2 pos = TextureCoordOut;
#ifdef FXAA_TEXEL_GRID
    ivec2 size = textureSize(CC_Texture0, 0);
    gTexel = ivec2(pos * vec2(size));
    gLastTexel = size - 1;
#endif
    vec4 centre = neighbour(pos, rcp, ivec2(0));
    float lumaM = lumaOf(centre);
    float lumaS = lumaNear(pos, rcp, ivec2(0, 1));
    float lumaE = lumaNear(pos, rcp, ivec2(1, 0));
    float lumaN = lumaNear(pos, rcp, ivec2(0, -1));
    float lumaW = lumaNear(pos, rcp, ivec2(-1, 0));
    float maxSM = max(lumaS, lumaM), minSM = min(lumaS, lumaM);
    float maxESM = max(lumaE, maxSM), minESM = min(lumaE, minSM);
    float maxWN = max(lumaN, lumaW), minWN = min(lumaN, lumaW);
    float rangeMax = max(maxWN, maxESM), rangeMin = min(minWN, minESM);
    float range = rangeMax - rangeMin;
    if (range < max(kEdgeThresholdMin, rangeMax * kEdgeThreshold)) {
        gl_FragColor = centre;
        return;
    }
    float lumaNW = lumaNear(pos, rcp, ivec2(-1, -1));
    float lumaSE = lumaNear(pos, rcp, ivec2(1, 1));
    float lumaNE = lumaNear(pos, rcp, ivec2(1, -1));
    float lumaSW = lumaNear(pos, rcp, ivec2(-1, 1));
    float lumaNS = lumaN + lumaS, lumaWE = lumaW + lumaE;
    float subpixRcpRange = 1.0 / range;
    float subpixNSWE = lumaNS + lumaWE;
    float edgeHorz1 = -2.0 * lumaM + lumaNS, edgeVert1 = -2.0 * lumaM + lumaWE;
    float lumaNESE = lumaNE + lumaSE, lumaNWNE = lumaNW + lumaNE;
    float edgeHorz2 = -2.0 * lumaE + lumaNESE, edgeVert2 = -2.0 * lumaN + lumaNWNE;
    float lumaNWSW = lumaNW + lumaSW, lumaSWSE = lumaSW + lumaSE;
    float edgeHorz4 = abs(edgeHorz1) * 2.0 + abs(edgeHorz2);
    float edgeVert4 = abs(edgeVert1) * 2.0 + abs(edgeVert2);
    float edgeHorz3 = -2.0 * lumaW + lumaNWSW, edgeVert3 = -2.0 * lumaS + lumaSWSE;
    float edgeHorz = abs(edgeHorz3) + edgeHorz4, edgeVert = abs(edgeVert3) + edgeVert4;
    float subpixNWSWNESE = lumaNWSW + lumaNESE;
    float lengthSign = rcp.x;
    bool horzSpan = edgeHorz >= edgeVert;
    float subpixA = subpixNSWE * 2.0 + subpixNWSWNESE;
    if (!horzSpan) { lumaN = lumaW; lumaS = lumaE; } else { lengthSign = rcp.y; }
    float subpixB = subpixA * (1.0 / 12.0) - lumaM;
    float gradientN = lumaN - lumaM, gradientS = lumaS - lumaM;
    float lumaNN = lumaN + lumaM, lumaSS = lumaS + lumaM;
    bool pairN = abs(gradientN) >= abs(gradientS);
    float gradient = max(abs(gradientN), abs(gradientS));
    if (pairN) lengthSign = -lengthSign;
    float subpixC = clamp(abs(subpixB) * subpixRcpRange, 0.0, 1.0);
    vec2 posB = pos;
    vec2 offNP = horzSpan ? vec2(rcp.x, 0.0) : vec2(0.0, rcp.y);
    if (horzSpan) posB.y += lengthSign * 0.5; else posB.x += lengthSign * 0.5;
    vec2 posN = posB, posP = posB;
    float subpixD = -2.0 * subpixC + 3.0;
    float subpixE = subpixC * subpixC;
    if (!pairN) lumaNN = lumaSS;
    float gradientScaled = gradient * 0.25;
    float lumaMM = lumaM - lumaNN * 0.5;
    float subpixF = subpixD * subpixE;
    bool lumaMLTZero = lumaMM < 0.0;
    float lumaEndN = 0.0, lumaEndP = 0.0;
    bool doneN = false, doneP = false;
    for (int i = 0; i <= u_searchSteps; ++i) {
        if (doneN && doneP) break;
        float step = i == 0 ? 1.0 : i == 1 ? 1.5 : i == 4 ? 4.0 : 2.0;
        if (!doneN) { posN -= offNP * step; lumaEndN = lumaAt(posN) - lumaNN * 0.5; doneN = abs(lumaEndN) >= gradientScaled; }
        if (!doneP) { posP += offNP * step; lumaEndP = lumaAt(posP) - lumaNN * 0.5; doneP = abs(lumaEndP) >= gradientScaled; }
    }
    float dstN = horzSpan ? pos.x - posN.x : pos.y - posN.y;
    float dstP = horzSpan ? posP.x - pos.x : posP.y - pos.y;
    bool goodSpanN = (lumaEndN < 0.0) != lumaMLTZero;
    bool goodSpanP = (lumaEndP < 0.0) != lumaMLTZero;
    float spanLength = dstP + dstN;
    bool directionN = dstN < dstP;
    float dst = min(dstN, dstP);
    bool goodSpan = directionN ? goodSpanN : goodSpanP;
    float subpixG = subpixF * subpixF;
    float pixelOffset = dst * (-1.0 / spanLength) + 0.5;
    float subpixH = subpixG * kSubpix;
    float pixelOffsetGood = goodSpan ? pixelOffset : 0.0;
    float pixelOffsetSubpix = max(pixelOffsetGood, subpixH);
    if (horzSpan) pos.y += pixelOffsetSubpix * lengthSign; else pos.x += pixelOffsetSubpix * lengthSign;
    gl_FragColor = vec4(texture2D(CC_Texture0, pos).rgb, centre.a);
}
)";

// Depth of field: the blur amount is far (0..1) plus near (-1..0) from the linear depth; each
// tap's share is amount cubed, taken from the centre's depth at low quality and from the tap's
// own depth otherwise, and none for a tap past the picture. Alpha carries the summed share for
// the composite.
// A tap's share depends on its depth texel alone, and reading depth costs a software renderer
// more than the rest of a tap: with DOF_SHARE_PASS the program writes each depth texel's share
// into a float target as large as the depth, and with DOF_SHARE_TEX the taps point-sample that
// target where they would sample the depth, which gives them the same shares.
// A software renderer runs a loop over taps as a loop, its weights read by index, so the medium
// and high kernels are written out tap by tap. The low kernel keeps the loop (written out, the
// compiler sums its equal shares in another order and moves some pixels by one step); with
// DOF_TAP_LOOP every kernel takes it, which gives the same pixels as the written-out taps.
const char* const kDofFragment = R"(
#if defined(DOF_QUALITY_HIGH)
#define KERNEL 21
#define CENTRE 10
#elif defined(DOF_QUALITY_MEDIUM)
#define KERNEL 11
#define CENTRE 5
#else
#define KERNEL 5
#define CENTRE 2
#define DOF_TAP_LOOP
#endif
varying vec2 TextureCoordOut;
uniform sampler2D u_depthTex;
uniform float u_weights[KERNEL];
uniform vec2 u_dofDir;
uniform float u_dofFarBegin;
uniform float u_dofFarEnd;
uniform float u_dofFarRadius;
uniform float u_dofNearBegin;
uniform float u_dofNearEnd;
uniform float u_dofNearRadius;
uniform vec4 u_depthToZ;
uniform sampler2D u_shareTex;

float linearDepth(vec2 p) {
    float d = 2.0 * texture2D(u_depthTex, p).r - 1.0;
    return (u_depthToZ.x + u_depthToZ.y * d) / (u_depthToZ.z + u_depthToZ.w * d);
}
float farAmount(float z) {
#ifdef DOF_FAR_BLUR
    return smoothstep(u_dofFarBegin, u_dofFarEnd, z);
#else
    return 0.0;
#endif
}
float nearAmount(float z) {
#ifdef DOF_NEAR_BLUR
    return -(1.0 - smoothstep(u_dofNearEnd, u_dofNearBegin, z));
#else
    return 0.0;
#endif
}
float tapShare(float far, float amount) {
    float t = amount * amount * amount;
    return t >= 0.0 ? t * far : -t;
}
float depthShare(float z) {
    float far = farAmount(z);
    return tapShare(far, far + nearAmount(z));
}
vec3 gColour;
float gShare;
float gFar, gAmount, gRadius;
void tap(int i, float w) {
    vec2 p = TextureCoordOut + u_dofDir * float(i - CENTRE) * gRadius;
#if defined(DOF_SHARE_TEX)
    float t = texture2D(u_shareTex, p).r;
#elif defined(DOF_QUALITY_HIGH) || defined(DOF_QUALITY_MEDIUM)
    float t = depthShare(linearDepth(p));
#else
    float t = tapShare(gFar, gAmount);
#endif
    // A tap past the picture's edge has nothing to give: clamped, it would bring in the edge's
    // colour (stripes of it over an empty sky).
    t *= step(0.0, p.x) * step(p.x, 1.0) * step(0.0, p.y) * step(p.y, 1.0);
    gColour += texture2D(CC_Texture0, p).rgb * w * t;
    gShare += w * t;
}
#define TAP(i) tap(i, u_weights[i]);
#ifdef DOF_SHARE_PASS
void main() { gl_FragColor = vec4(depthShare(linearDepth(TextureCoordOut))); }
#else
void main() {
    float z = linearDepth(TextureCoordOut);
    gFar = farAmount(z);
    gAmount = gFar + nearAmount(z);
    gRadius = 0.0;
#ifdef DOF_FAR_BLUR
    if (gAmount >= 0.0) gRadius = u_dofFarRadius;
#endif
#ifdef DOF_NEAR_BLUR
    if (gAmount < 0.0) gRadius = u_dofNearRadius;
#endif
    vec4 centre = texture2D(CC_Texture0, TextureCoordOut);
    gColour = vec3(0.0);
    gShare = 0.0;
#if defined(DOF_TAP_LOOP)
    for (int i = 0; i < KERNEL; ++i) {
        float w = u_weights[i];
        if (i == CENTRE) {
            gColour += centre.rgb * w;
            gShare += w;
            continue;
        }
        tap(i, w);
    }
#elif defined(DOF_QUALITY_HIGH)
    TAP(0) TAP(1) TAP(2) TAP(3) TAP(4) TAP(5) TAP(6) TAP(7) TAP(8) TAP(9)
    gColour += centre.rgb * u_weights[10];
    gShare += u_weights[10];
    TAP(11) TAP(12) TAP(13) TAP(14) TAP(15) TAP(16) TAP(17) TAP(18) TAP(19) TAP(20)
#else
    TAP(0) TAP(1) TAP(2) TAP(3) TAP(4)
    gColour += centre.rgb * u_weights[5];
    gShare += u_weights[5];
    TAP(6) TAP(7) TAP(8) TAP(9) TAP(10)
#endif
    vec3 colour = gColour;
    if (gShare > 0.0) colour /= gShare;
    gl_FragColor = vec4(colour, gShare);
}
#endif
)";

// The scene's four samples averaged in the order the driver's resolve adds them, at the texel
// under each pixel: on the texel grid the filtered copy of the resolved picture reads that texel.
const char* const kSamplesCopyFragment = R"(
varying vec2 TextureCoordOut;
uniform sampler2DMS u_samples;
void main() {
    ivec2 texel = ivec2(TextureCoordOut * vec2(textureSize(u_samples)));
    vec4 sum = texelFetch(u_samples, texel, 0);
    sum += texelFetch(u_samples, texel, 1);
    sum += texelFetch(u_samples, texel, 2);
    sum += texelFetch(u_samples, texel, 3);
    gl_FragColor = sum * 0.25;
}
)";

const char* const kRefractionVertex = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
varying vec4 v_passPos;
void main() {
    v_fragmentColor = a_color;
    v_texCoord = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
    v_passPos = CC_PMatrix * a_position;
    gl_Position = v_passPos;
}
)";

const char* const kRefractionFragment = R"(
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
varying vec4 v_passPos;
uniform sampler2D u_bgTex;
uniform float u_offset;
uniform vec4 u_color;
void main() {
    float shift = texture2D(CC_Texture0, v_texCoord).a * 0.01 * u_offset;
    vec2 background = v_passPos.xy * 0.5 / v_passPos.w + 0.5 + vec2(shift);
    gl_FragColor = texture2D(u_bgTex, background) * u_color;
}
)";

}  // namespace engine::post_process_shaders
