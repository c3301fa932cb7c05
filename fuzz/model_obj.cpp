// OBJ models: a u32 length, that many bytes of OBJ text, then its library "fuzz.mtl"; the model
// is read and its triangle list taken with and without normals.
#include <filesystem>

#include "engine/3d/Bundle3D.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    const uint32_t length = in.u32();
    const std::string_view obj = in.text(length);
    const std::string_view mtl = in.rest();
    const std::string folder = fuzz::scratchPath("obj") + "/";
    std::filesystem::create_directories(folder);
    if (!fuzz::writeFile(folder + "model.obj", reinterpret_cast<const uint8_t*>(obj.data()), obj.size()) ||
        !fuzz::writeFile(folder + "fuzz.mtl", reinterpret_cast<const uint8_t*>(mtl.data()), mtl.size()))
        return 0;
    engine::MeshDatas meshes;
    engine::MaterialDatas materials;
    engine::NodeDatas nodes;
    engine::Bundle3D().loadObj(meshes, materials, nodes, folder + "model.obj");
    bool normals = false;
    engine::Bundle3D::getTrianglesList(folder + "model.obj", false, &normals);
    engine::Bundle3D::getTrianglesList(folder + "model.obj", true, &normals);
    return 0;
}
