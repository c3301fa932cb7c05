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

}  // namespace apptest
