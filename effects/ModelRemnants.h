#pragma once
// After-images of the 3D sprite carrying an effect: each live unit of a remnant model emitter
// holds a ModelRemnantItem, a frozen copy of the sprite's meshes, one RemnantMeshCommandItem per
// mesh. Each mesh copy has a render-thread twin owning a MeshCommand copied from the mesh's own
// and draws it every frame through record 99 with its own matrix, colour, blend and palette.
// Items, palettes and records belong to the game thread; the twin's pass and command to the
// render thread.
#include "engine/3d/MeshCommand.h"
#include "engine/base/Ref.h"
#include "engine/kit/Math.h"

#include <cstdint>
#include <vector>

namespace engine {
class MeshProxy;
class Sprite3D;
class ZQCommandBuffer;
}  // namespace engine

namespace Eff3D {

class CModelEmitter;
class CModelEmitterRes;
class RemnantMeshCommandItem;

// A palette snapshot: per mesh, its rows (three per bone).
using PaletteRows = std::vector<engine::Vec4>;
using PoseSnapshot = std::vector<PaletteRows>;

class RemnantMeshCommandItemProxy : public engine::RefProxy {
public:
    ~RemnantMeshCommandItemProxy() override;

    // The mesh twin's own command copied with its palette and a clone of its pass; without a
    // pass holding a program state the twin keeps none and never draws.
    void setupFromMesh(engine::MeshProxy* mesh);
    void draw(const engine::dmath::Mat4& model, std::uint32_t blendSrc, std::uint32_t blendDst,
              std::uint32_t cullSide, bool transparent, bool useColor, const engine::dmath::Vec4& color);

    RemnantMeshCommandItem* item = nullptr;  // cleared when the item lets go
    engine::MeshCommand command;
    engine::Pass* pass = nullptr;
};

class RemnantMeshCommandItem : public engine::Ref {
public:
    ~RemnantMeshCommandItem() override;
    void onRelease() override;

    // Posts the release of a previous twin; true when a new one was made.
    bool createProxy();
    // Record 99; the palette travels only when it changed since the last record.
    void draw(engine::ZQCommandBuffer& buffer, const engine::Mat4& world, bool useColor, const engine::Vec4& color);
    void setPalette(const engine::Vec4* rows, std::size_t count);

    RemnantMeshCommandItemProxy* proxy = nullptr;
    PaletteRows palette;
    bool paletteDirty = false;
    std::uint32_t blendSrc = 0x0302;  // GL_SRC_ALPHA
    std::uint32_t blendDst = 0x0303;  // GL_ONE_MINUS_SRC_ALPHA
    std::uint32_t cullSide = 0x0405;  // GL_BACK; 0 draws both sides
    bool transparent = false;
};

class ModelRemnantItem : public engine::Ref {
public:
    ~ModelRemnantItem() override;

    // One mesh item per mesh of the sprite, with the resource's blend, culling and transparency.
    void init(engine::Sprite3D& sprite, const CModelEmitterRes& res);
    // The sprite's skin palettes, posed at time seconds unless keepTime (then as they stand).
    void capturePalettes(engine::Sprite3D& sprite, float time, bool keepTime);
    PoseSnapshot copyPalettes() const;
    void setPalettes(const PoseSnapshot& pose);

    const std::vector<RemnantMeshCommandItem*>& items() const { return meshItems; }

    std::vector<RemnantMeshCommandItem*> meshItems;
    engine::Mat4 worldMatrix;
    engine::Vec4 colour{0, 0, 0, 0};
    float timeBase = 0;
    bool refresh = true;  // the palettes are to be set again from the emitter's pose

private:
    void releaseItems();
};

class ModelRemnantBatch : public engine::Ref {
public:
    static ModelRemnantBatch* create(int type);
    // Every live unit's remnant under the model matrix, in store order; nothing unless the
    // effect hangs under a 3D sprite.
    void draw(CModelEmitter& emitter, const engine::Mat4& model);

    int type = 0;
};

}  // namespace Eff3D
