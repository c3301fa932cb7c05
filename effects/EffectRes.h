#pragma once
// A parsed gfx effect file, shared through the resource cache by every effect that plays it:
// the header (bounding box, draw layer) and the emitter resources in file order. It is ready
// when every emitter resource is; until then readers poll checkResStateOK on the game thread.
#include "effects/ZQRes.h"
#include "engine/kit/OBB.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class CTextTokenReader;
}

namespace Eff3D {

class CEmitterRes;
class GfxFileReport;

class CEffectRes : public CZQRes {
public:
    static constexpr int kMaxVersion = 7;
    static constexpr int kMaxEmitters = 255;

    // The cached resource of a gfx file ("_R" keys the Z-mirrored variant); not retained for the
    // caller. The effect resource folder is taken when the resource is made, so an asynchronous
    // load keeps the folder of its request.
    static CEffectRes* GetOrLoad(const std::string& name, bool async, bool reversed);
    static std::string CacheKey(const std::string& name, bool reversed) { return name + (reversed ? "_R" : ""); }

    CEffectRes(std::string name, bool reversed, std::string resFolder);
    ~CEffectRes() override;

    // 0 on success (ready or waiting for its emitters), -1 on a format error (reported).
    int Load(engine::CTextTokenReader& reader, bool async);
    bool checkResStateOK() override;

    const std::string& GetResFolder() const { return m_ResFolder; }
    // While Load runs, where its emitter records report the file's mistakes; null otherwise.
    GfxFileReport* report() const { return m_Report; }

    bool m_Reversed = false;
    std::vector<CEmitterRes*> m_Emitters;
    engine::OBB m_Bounds;
    uint8_t m_DrawLayer = 1;
    bool m_Loop = false;
    bool m_HasOverlay = false;
    bool m_HasLine = false;

private:
    int load(engine::CTextTokenReader& reader, bool async);
    void readBox(engine::CTextTokenReader& reader);
    // Readiness of the emitters; loop-any over the ready ones.
    bool emittersReady(bool& loopAny) const;

    std::string m_ResFolder;
    bool m_Checking = false;  // inside checkResStateOK: a nested effect reaching back is a cycle
    GfxFileReport* m_Report = nullptr;
};

// The loop contribution of a ready emitter resource.
bool EmitterLoops(const CEmitterRes& emitter);

}  // namespace Eff3D
