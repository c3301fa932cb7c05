#include "tests/app/TexturedModelText.h"

namespace apptest {

std::string texturedModelText(const std::string& vertices, const std::string& parts, const std::string& materials,
                              const std::string& nodes) {
    return R"({"version": "1.10", "meshes": [{"attributes": [)"
           R"({"size": 3, "type": "GL_FLOAT", "attribute": "VERTEX_ATTRIB_POSITION"},)"
           R"({"size": 3, "type": "GL_FLOAT", "attribute": "VERTEX_ATTRIB_NORMAL"},)"
           R"({"size": 2, "type": "GL_FLOAT", "attribute": "VERTEX_ATTRIB_TEX_COORD"}],)"
           R"("vertices": [)" +
           vertices + R"(], "parts": [)" + parts + R"(]}], "materials": [)" + materials + R"(], "nodes": [)" + nodes +
           "]}";
}

std::string texturedSquareText() {
    return texturedModelText(
        "-0.5, -0.5, 0.5, 0, 0, 1, 0, 1,  0.5, -0.5, 0.5, 0, 0, 1, 1, 1,  0.5, 0.5, 0.5, 0, 0, 1, 1, 0,"
        "-0.5, 0.5, 0.5, 0, 0, 1, 0, 0",
        R"({"id": "box", "indices": [0, 1, 2, 0, 2, 3], "aabb": [-0.5, -0.5, -0.5, 0.5, 0.5, 0.5]})",
        R"({"id": "crate", "textures": [{"id": "skin", "filename": "skin.png", "type": "DIFFUSE",)"
        R"("wrapModeU": "REPEAT", "wrapModeV": "REPEAT"}]})",
        R"({"id": "crate", "parts": [{"meshpartid": "box", "materialid": "crate"}]})");
}

}  // namespace apptest
