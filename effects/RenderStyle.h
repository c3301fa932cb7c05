#pragma once
// Render styles: "rs/" files under the effect resource folder telling how a drawn thing blends,
// culls and depth-tests. Each name loads once and is kept for the process; a failed synchronous
// load is not remembered, a failed asynchronous one enters the default style.
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace Eff3D {

class CRenderStyleRes {
public:
    int m_Transparent = 0;
    int m_SrcBlend = 5;
    int m_DestBlend = 2;
    int m_Lighting = 0;
    int m_DepthCompare = 0;  // 8: always (no depth test)
    int m_CullMode = 0;      // 1 none, 2 front, others back
    int m_BlendEquation = 0; // 0 add, 1 subtract, 2 reverse subtract, 3 min, 4 max
    // Non-zero: a 3D sprite taking the style alpha-tests all its meshes. The style files hold no
    // such value, so only styles entered in code ask for it.
    int m_AlphaTest = 0;

    // Fills the style from the file at a resolved path; false (reported) when it gave no text.
    bool Load(const std::string& path);
    // (source, destination) GL blend factors.
    std::pair<unsigned, unsigned> GetBlendFunc() const;
    // 0 (no culling), GL_FRONT or GL_BACK.
    unsigned GetCullFace() const;
};

class CRenderStyleMgr {
public:
    static CRenderStyleMgr* getInstance();

    // Game thread: the style of the name, loaded on first request; null when its file is missing.
    CRenderStyleRes* GetRenderStyle(const std::string& name);
    // Game thread: the style already entered, without loading.
    CRenderStyleRes* FindRenderStyle(const std::string& name) const;
    // Worker 0: loads a new style and posts its entry to the game thread (defaults on failure).
    void LoadRenderStyleAsync(const std::string& fullPath, const std::string& name);
    // Game thread: the first entry for a name stays; a later one is dropped.
    void AddRenderStyle(const std::string& name, std::unique_ptr<CRenderStyleRes> style);

    // The "rs/" path of a name under the effect resource folder, resolved (empty when absent).
    static std::string ResolvePath(const std::string& folder, const std::string& name);

private:
    std::map<std::string, std::unique_ptr<CRenderStyleRes>> m_Styles;
};

}  // namespace Eff3D
