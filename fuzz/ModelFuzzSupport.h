#pragma once
// Shared by the model harnesses: every section request of a loaded model, both node forms.
#include "engine/3d/Bundle3D.h"

namespace fuzz {

inline void readEverySection(engine::Bundle3D& bundle) {
    engine::MeshDatas meshes;
    engine::MaterialDatas materials;
    engine::NodeDatas nodes, extraSkin;
    extraSkin.isExtraSkin = true;
    engine::SkinData skin;
    engine::Animation3DData clip;
    bundle.loadMeshDatas(meshes);
    bundle.loadMaterials(materials);
    bundle.loadNodes(nodes);
    bundle.loadNodes(extraSkin, true);
    bundle.loadSkinData("", &skin);
    bundle.loadAnimationData("", &clip);
    for (const auto& mesh : meshes.meshDatas)
        for (const auto& list : mesh->subMeshIndices)
            engine::Bundle3D::calculateAABB(*mesh, mesh->getPerVertexSize(), list);
}

}  // namespace fuzz
