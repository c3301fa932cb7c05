/*
 * Hands out GL programs by source family and flag word. getProgram looks the word up in its
 * family's map and, on a miss, assembles the sources, compiles them with the define string, binds
 * attributes, links and stores the result. The maps have no lock, so lookups and clearing must
 * stay on the render thread, which is why the purge step registered at start-up posts its clear
 * there. The instance pointer and the resource folder each have a mutex and can be used from other
 * threads.
 */
#include "effects/EffectShaderCache.h"

#include "engine/base/DirectorPurgeSteps.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/MaterialShaderSources.h"

#include <iterator>

namespace Eff3D {
namespace {

struct Define {
    uint32_t flag;
    const char* name;
};

// Order matters twice: defines are joined in table order, and family 1 picks its rows by index, so
// an insertion before PREMULTIPLIED_BLEND or TRANSFORM-like rows shifts its range. kHSLSecondForm
// has no row because it only changes which code is inserted.
constexpr Define kDefines0[] = {
    {EffectShaderCache::kTransform43, "TRANSFORM_4_3"},
    {EffectShaderCache::kChangeColor, "CHANGE_COLOR"},
    {EffectShaderCache::kGridAni, "GRID_ANI"},
    {EffectShaderCache::kUVOffset, "UV_OFFSET"},
    {EffectShaderCache::kMaskTex, "MASK_TEX"},
    {EffectShaderCache::kTransform43LockMask, "TRANSFORM_4_3_LOCKMASK"},
    {EffectShaderCache::kLockMask, "LOCK_MASK"},
    {EffectShaderCache::kLockTex, "LOCK_TEX"},
    {EffectShaderCache::kAlphaCulling, "ALPHA_CULLING"},
    {EffectShaderCache::kPremultipliedBlend, "PREMULTIPLIED_BLEND"},
    {EffectShaderCache::kZReversed, "Z_REVERSED"},
    {EffectShaderCache::kRefraction, "USE_REFRACTION"},
    {EffectShaderCache::kHSL, "USE_HSL"},
    {EffectShaderCache::kBlendFilterColor, "USE_BLEND_FILTER_COLOR"},
    {EffectShaderCache::kBlendBrighten, "USE_BLEND_BRIGHTEN"},
    {EffectShaderCache::kTColor, "USE_TCOLOR"},
    {EffectShaderCache::kOneMinusSrcColor, "USE_ONE_MINUS_SRC_COLOR"},
    {EffectShaderCache::kOneColor, "USE_ONE_COLOR"},
};
// Family 1 knows the blend, mirror, refraction, HSL and T-colour flags only.
constexpr std::size_t kFamily1First = 9, kFamily1End = 16;

struct Attribute {
    const char* name;
    unsigned location;
};
// Names must match the attributes declared in the vertex sources. Binding a name that a missing
// define has compiled out is harmless in GL.
constexpr Attribute kAttributes0[] = {{"ea_postex", 0},      {"ea_offset", 1},       {"ea_color", 2},
                                      {"ea_uvAni", 3},       {"ea_alphaCulling", 4}, {"ea_rotation", 5}};
constexpr Attribute kAttributes1[] = {{"ea_pos", 0}, {"ea_texCoord", 1}, {"ea_color", 2}};

// Must match the source text byte for byte, leading newline included, or the insertion point is
// not found.
constexpr const char* kHslFuncMarker = "\n#if defined(USE_HSL_FUNC)\n";
constexpr const char* kHslCodeMarker = "\n#if defined(USE_HSL_CODE)\n";
constexpr const char* kTColorCodeMarker = "\n#if defined(USE_TCOLOR_CODE)\n";
// Calls rgbWithHsv and reads u_hsl, so it only compiles together with the function block inserted
// for the second form.
constexpr const char* kHsvCall =
    "if(outColor.w != .0){\nvec3 fragRGB = rgbWithHsv(u_hsl, outColor.rgb);\noutColor.rgb = fragRGB;\n}\n";

std::mutex g_instanceMutex;
EffectShaderCache* g_instance = nullptr;

constexpr int kPurgeRenderThreadCaches = 18;

// The programs belong to the GL context the director's full purge ends: they go with it, on the
// render thread while the context is still current, and the next context builds its own.
[[maybe_unused]] const bool kPurgeStepAdded =
    (engine::addDirectorPurgeStep(kPurgeRenderThreadCaches, "effect programs",
                                  [](bool full) {
                                      // A partial purge keeps the programs, since the context
                                      // lives on.
                                      if (!full) return;
                                      engine::ThreadTaskManager::getInstance()->postRenderTask(
                                          [] { EffectShaderCache::getInstance()->clear(); });
                                  }),
     true);

}  // namespace

EffectShaderCache* EffectShaderCache::getInstance() {
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    if (!g_instance) g_instance = new EffectShaderCache();
    return g_instance;
}

void EffectShaderCache::destroyInstance() {
    // The pointer is taken out under the lock but released after it, so the destructor's clear
    // does not run with the mutex held.
    EffectShaderCache* instance = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_instanceMutex);
        instance = g_instance;
        g_instance = nullptr;
    }
    if (instance) instance->release();
}

EffectShaderCache::~EffectShaderCache() { clear(); }

void EffectShaderCache::clear() {
    for (auto& family : m_Programs) {
        // Drops the cache's own reference; a pointer obtained earlier from getProgram may dangle
        // afterwards unless its holder retained it.
        for (auto& [flags, program] : family) program->release();
        family.clear();
    }
}

void EffectShaderCache::setEffect3DResPath(const char* path) {
    std::string folder = path ? path : "";
    if (!folder.empty() && folder.back() != '/') folder += '/';
    std::lock_guard<std::mutex> lock(m_PathMutex);
    m_Effect3DResPath = std::move(folder);
}

std::string EffectShaderCache::getEffect3DResPath() const {
    std::lock_guard<std::mutex> lock(m_PathMutex);
    return m_Effect3DResPath;
}

// Family 1 silently drops flags outside its rows: 0x100008 gives
// "USE_BLEND_FILTER_COLOR;USE_BLEND;" there, while family 0 also gets "CHANGE_COLOR;" in front.
std::string EffectShaderCache::BuildDefines(int family, uint32_t flags) {
    const std::size_t first = family == 1 ? kFamily1First : 0;
    const std::size_t end = family == 1 ? kFamily1End : std::size(kDefines0);
    std::string defines;
    for (std::size_t i = first; i < end; ++i)
        if (flags & kDefines0[i].flag) defines += std::string(kDefines0[i].name) + ";";
    // Either background blend needs the same sampler and clip position, which the sources guard
    // with this one define.
    if (flags & (kBlendFilterColor | kBlendBrighten)) defines += "USE_BLEND;";
    return defines;
}

void EffectShaderCache::BuildSources(int family, uint32_t flags, std::string& vertex, std::string& fragment) {
    vertex = EffectVertexSource(family);
    fragment = EffectFragmentSource(family);
    if (flags & kHSL) {
        // The second-form bit counts only together with kHSL; alone it inserts nothing.
        if (flags & kHSLSecondForm) {
            engine::InsertShaderCode(fragment, "uniform vec3 u_hsl;\n" + engine::shaders::HSLRgbWithHsv(), kHslFuncMarker);
            engine::InsertShaderCode(fragment, kHsvCall, kHslCodeMarker);
        } else {
            engine::InsertShaderCode(fragment, engine::shaders::HSLFunctions(), kHslFuncMarker);
            engine::InsertShaderCode(fragment, engine::shaders::HSLCode(), kHslCodeMarker);
        }
    }
    if (flags & kTColor) engine::InsertShaderCode(fragment, "outColor = u_T_ColorR * outColor; \n", kTColorCodeMarker);
}

engine::GLProgram* EffectShaderCache::getProgram(int family, uint32_t flags) {
    // Folds other values to 0, which keeps the array index in range.
    family = family == 1 ? 1 : 0;
    auto& programs = m_Programs[family];
    // The key is the whole word, so family 1 with 0 and with 0x8 builds two programs from
    // identical text.
    if (auto it = programs.find(flags); it != programs.end()) return it->second;

    std::string vertex, fragment;
    BuildSources(family, flags, vertex, fragment);
    auto* program = new engine::GLProgram();
    if (program->initWithByteArrays(vertex.c_str(), fragment.c_str(), BuildDefines(family, flags))) {
        if (family == 1)
            for (const Attribute& a : kAttributes1) program->bindAttribLocation(a.name, a.location);
        else
            for (const Attribute& a : kAttributes0) program->bindAttribLocation(a.name, a.location);
        // Attribute bindings take effect at link time, hence the loops above come first.
        if (program->link()) program->updateUniforms();
    }
    // Storing a failed program too avoids recompiling it on every request; callers get a non-null
    // pointer either way.
    programs.emplace(flags, program);
    return program;
}

}  // namespace Eff3D
