#pragma once
// The effect batches' shader programs, by source family (0: lines, quads and every refraction
// pass; 1: ribbons) and feature-flag word, built on first request and kept until cleared; and
// the effect resource folder the effect loaders read.
#include "engine/base/Ref.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace engine {
class GLProgram;
}

namespace Eff3D {

class EffectShaderCache : public engine::Ref {
public:
    // Flags with their own define, and the two that act without one.
    enum Flag : uint32_t {
        kTransform43 = 0x1,
        kChangeColor = 0x8,
        kGridAni = 0x10,
        kUVOffset = 0x20,
        kMaskTex = 0x40,
        kTransform43LockMask = 0x400,
        kLockMask = 0x800,
        kLockTex = 0x1000,
        kAlphaCulling = 0x4000,
        kPremultipliedBlend = 0x10000,
        kZReversed = 0x20000,
        kRefraction = 0x40000,
        kHSL = 0x80000,
        kBlendFilterColor = 0x100000,
        kBlendBrighten = 0x200000,
        kTColor = 0x400000,
        kOneMinusSrcColor = 0x800000,
        kOneColor = 0x1000000,
        kHSLSecondForm = 0x2000000,  // the HSV form of the HSL code
    };

    // Created once, whichever thread asks first.
    static EffectShaderCache* getInstance();
    static void destroyInstance();
    ~EffectShaderCache() override;

    // Render thread. Owned by the cache; a failed build is cached like a good one.
    engine::GLProgram* getProgram(int family, uint32_t flags);
    // Render thread.
    void clear();

    // Null or empty stores ""; otherwise a missing trailing "/" is added.
    void setEffect3DResPath(const char* path);
    // A copy: asynchronous loads take theirs when they are queued.
    std::string getEffect3DResPath() const;

    // The define string of a family's flags ("NAME;" each, in table order).
    static std::string BuildDefines(int family, uint32_t flags);
    // The family's sources with the HSL and T-colour code the flags insert.
    static void BuildSources(int family, uint32_t flags, std::string& vertex, std::string& fragment);

private:
    EffectShaderCache() = default;

    std::map<uint32_t, engine::GLProgram*> m_Programs[2];
    mutable std::mutex m_PathMutex;
    std::string m_Effect3DResPath;
};

// The family sources, with their insertion markers.
const char* EffectVertexSource(int family);
const char* EffectFragmentSource(int family);

}  // namespace Eff3D
