/*
 * Builds model texts purely by joining strings, with no parsing or checking of what is passed in.
 * The JSON side has one fixed frame into which callers' fragments are pasted, and the textured
 * square is one such call. The .obj cube is written separately, from a table of triangles.
 */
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

std::string cubeObjText(const std::string& material) {
    // Corners count from 1, as .obj faces do: 1 to 4 are the front at z 0.5, 5 to 8 the same
    // corners at the back. Each triangle runs counter-clockwise seen from outside, so reordering
    // its corners can turn the face inwards.
    static const int kTriangles[12][3] = {{1, 2, 3}, {1, 3, 4}, {6, 5, 8}, {6, 8, 7}, {5, 1, 4}, {5, 4, 8},
                                          {2, 6, 7}, {2, 7, 3}, {4, 3, 7}, {4, 7, 8}, {5, 6, 2}, {5, 2, 1}};
    const bool textured = !material.empty();
    std::string text = textured ? "mtllib cube.mtl\nusemtl " + material + "\n" : "";
    text += "v -0.5 -0.5 0.5\nv 0.5 -0.5 0.5\nv 0.5 0.5 0.5\nv -0.5 0.5 0.5\n"
            "v -0.5 -0.5 -0.5\nv 0.5 -0.5 -0.5\nv 0.5 0.5 -0.5\nv -0.5 0.5 -0.5\n";
    if (textured) text += "vt 0.5 0.5\n";
    for (const auto& triangle : kTriangles) {
        text += "f";
        // A textured corner 3 becomes " 3/1", where 1 is the single vt line above; untextured it
        // is " 3".
        for (int corner : triangle) text += " " + std::to_string(corner) + (textured ? "/1" : "");
        text += "\n";
    }
    return text;
}

}  // namespace apptest
