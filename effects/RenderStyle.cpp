/*
 * Reads render style text files, translates their blend and cull numbers into GL values and keeps
 * one style per name in a map. GetRenderStyle loads on the spot, while LoadRenderStyleAsync parses
 * on its caller's thread and hands the result to the game thread for AddRenderStyle. The map has
 * no lock, so it may be touched on the game thread alone. Entries are never replaced or erased,
 * which keeps the returned pointers valid.
 */
#include "effects/RenderStyle.h"

#include "effects/EffectLog.h"
#include "effects/EffectShaderCache.h"
#include "engine/base/EngineRuntime.h"
#include "engine/base/Scheduler.h"
#include "engine/image/LoadRecord.h"
#include "files/FileUtils.h"
#include "utils/TextTokenReader.h"

namespace Eff3D {
namespace {

constexpr unsigned kGlZero = 0, kGlOne = 1, kGlSrcColor = 0x0300, kGlOneMinusSrcColor = 0x0301,
                   kGlSrcAlpha = 0x0302, kGlOneMinusSrcAlpha = 0x0303, kGlDstColor = 0x0306, kGlFront = 0x0404,
                   kGlBack = 0x0405;

struct BlendRow {
    int src, dest;
    unsigned glSrc, glDest;
};

// Matched on both numbers together. The default style, 5 and 2, gives source alpha and one, which
// is additive blending.
constexpr BlendRow kBlendRows[] = {
    {5, 6, kGlSrcAlpha, kGlOneMinusSrcAlpha}, {5, 2, kGlSrcAlpha, kGlOne},
    {2, 2, kGlOne, kGlOne},                   {3, 4, kGlSrcColor, kGlOneMinusSrcColor},
    {3, 2, kGlSrcColor, kGlOne},              {6, 2, kGlOneMinusSrcAlpha, kGlOne},
    {2, 4, kGlOne, kGlOneMinusSrcColor},
};

// Positions of the version-1 record that carry fields (1-based, after the version).
constexpr int kVersion1Values = 26;

}  // namespace

// Only a file without text fails. A version other than 1 or 2 leaves the defaults standing and
// still counts as loaded.
bool CRenderStyleRes::Load(const std::string& path) {
    const std::string text = engine::FileUtils::getInstance()->getStringFromFile(path, true);
    if (text.empty()) {
        EFFECT_RES_ERROR(source::kRenderStyle, "engine::CRenderStyleRes::Load", path, engine::kResLoading,
                         "Can not find rs");
        return false;
    }
    engine::CTextTokenReader reader(text);
    const int version = reader.ReadInt();
    if (version == 2) {
        m_Transparent = reader.ReadInt();
        m_SrcBlend = reader.ReadInt();
        m_DestBlend = reader.ReadInt();
        m_Lighting = reader.ReadInt();
        m_DepthCompare = reader.ReadInt();
        m_CullMode = reader.ReadInt();
        const int equation = reader.ReadInt();
        // A version 2 file may end after six values; the equation then keeps its default instead
        // of taking the reader's missing marker.
        if (equation != engine::CTextTokenReader::kMissingInt) m_BlendEquation = equation;
    } else if (version == 1) {
        // Reading is what advances the reader, so the unused positions have to be read too. This
        // version carries no blend equation, which stays 0.
        for (int position = 1; position <= kVersion1Values; ++position) {
            const int value = reader.ReadInt();
            switch (position) {
                case 2: m_Transparent = value; break;
                case 3: m_SrcBlend = value; break;
                case 4: m_DestBlend = value; break;
                case 5: m_Lighting = value; break;
                case 10: m_DepthCompare = value; break;
                case 12: m_CullMode = value; break;
                default: break;
            }
        }
    }
    return true;
}

std::pair<unsigned, unsigned> CRenderStyleRes::GetBlendFunc() const {
    for (const BlendRow& row : kBlendRows)
        if (row.src == m_SrcBlend && row.dest == m_DestBlend) return {row.glSrc, row.glDest};
    // This pair counts just with the max equation; with another one, 3 and 9 fall through to plain
    // alpha blending like any unlisted pair.
    if (m_SrcBlend == 3 && m_DestBlend == 9 && m_BlendEquation == 4) return {kGlSrcColor, kGlDstColor};
    return {kGlSrcAlpha, kGlOneMinusSrcAlpha};
}

// Anything but 1 and 2 culls back faces, including the default 0.
unsigned CRenderStyleRes::GetCullFace() const {
    if (m_CullMode == 1) return kGlZero;
    return m_CullMode == 2 ? kGlFront : kGlBack;
}

CRenderStyleMgr* CRenderStyleMgr::getInstance() {
    static CRenderStyleMgr manager;
    return &manager;
}

// Folder and name are joined as they stand, so a non-empty folder must bring its trailing slash.
// The resolved path is checked again because it may name a file that does not exist.
std::string CRenderStyleMgr::ResolvePath(const std::string& folder, const std::string& name) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    std::string path = files->fullPathForFilename(folder + "rs/" + name);
    return path.empty() || files->isFileExist(path) ? path : std::string();
}

CRenderStyleRes* CRenderStyleMgr::FindRenderStyle(const std::string& name) const {
    auto it = m_Styles.find(name);
    return it == m_Styles.end() ? nullptr : it->second.get();
}

CRenderStyleRes* CRenderStyleMgr::GetRenderStyle(const std::string& name) {
    if (CRenderStyleRes* found = FindRenderStyle(name)) return found;
    auto style = std::make_unique<CRenderStyleRes>();
    const std::string path = ResolvePath(EffectShaderCache::getInstance()->getEffect3DResPath(), name);
    bool ok = false;
    {
        // The inner block ends the load record right after the load, before an error is reported.
        engine::LoadRecord record("RenderStyleMgr::GetRenderStyle:" + path + "\n");
        ok = style->Load(path);
    }
    if (!ok) {
        EFFECT_RES_ERROR(source::kRenderStyle, "engine::CRenderStyleMgr::GetRenderStyle", name, engine::kResLoading,
                         "CRenderStyleMgr::GetRenderStyle file not found");
        return nullptr;
    }
    return m_Styles.emplace(name, std::move(style)).first->second.get();
}

void CRenderStyleMgr::LoadRenderStyleAsync(const std::string& fullPath, const std::string& name) {
    // The outer shared_ptr keeps the posted closure copyable, which capturing a unique_ptr
    // directly would prevent.
    auto style = std::make_shared<std::unique_ptr<CRenderStyleRes>>(std::make_unique<CRenderStyleRes>());
    // A failure is reported but not returned on: the default style is still posted, so later
    // requests for the name find it and do not load again.
    if (!(*style)->Load(fullPath)) {
        EFFECT_RES_ERROR(source::kRenderStyle, "engine::CRenderStyleMgr::LoadRenderStyleAsync", fullPath,
                         engine::kResLoading, "CRenderStyleMgr::LoadRenderStyleAsync file load failed:%s", name.c_str());
    }
    engine::getGameScheduler()->performFunctionInGameThread(
        [this, name, style] { AddRenderStyle(name, std::move(*style)); });
}

void CRenderStyleMgr::AddRenderStyle(const std::string& name, std::unique_ptr<CRenderStyleRes> style) {
    // try_emplace leaves an existing entry untouched, so pointers already handed out survive; the
    // late style is freed on return.
    m_Styles.try_emplace(name, std::move(style));
}

}  // namespace Eff3D
